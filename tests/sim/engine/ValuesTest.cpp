// Reading, writing and iterating values: order, defaults, storage kinds, checks of tuples
// and element values, scalars.
#include <algorithm>
#include <map>
#include <random>

#include "EngineFixture.h"

namespace simtest {
namespace {

using ValuesTest = EngineTest;

// Checks how single values are stored, looked up and walked through the engine's C interface. The
// tests get a handle by name, pass a tuple of element numbers with a value record, and compare
// what comes back with literal rows or a reference map. Only values other than the default are
// kept as entries, which is why assigning a default lowers the cardinality and iteration skips it.
// Calls return 0 on refusal, and several tests then look for the offending name in the last error.
// The constants are the element numbers of the cities, counted from 1.
constexpr int Amsterdam = 1, Berlin = 2, Paris = 3, Rome = 4;

TEST_F(ValuesTest, LoadedValuesIterateInAscendingTupleOrderWithoutDefaults) {
    const int distance = handle(L"Distance");
    // The file lists Paris-Berlin first and Amsterdam-Paris with the default 0.
    EXPECT_EQ(doubles(distance, 2),
              (std::vector<Row>{{{Amsterdam, Berlin}, 650.5}, {{Paris, Berlin}, 1050}}));
    int card = 0;
    ASSERT_NE(VorpaValueCard(distance, &card), 0);
    // The cardinality counts stored entries, so the pair listed with the default 0 is not
    // included.
    EXPECT_EQ(card, 2);
}

TEST_F(ValuesTest, ValuesAssignedInAnyOrderIterateInAscendingTupleOrder) {
    const int distance = handle(L"Distance");
    ASSERT_NE(VorpaIdentifierEmpty(distance), 0);
    std::vector<Row> expected;
    for (int from = 4; from >= 1; --from)
        for (int to = 1; to <= 4; ++to) {
            // 5 - to runs from 4 down to 1, so the tuples are written in exactly descending order,
            // from (4, 4) with 44 to (1, 1) with 11.
            int tuple[2] = {from, 5 - to};
            VorpaValueW value = number(from * 10 + (5 - to));
            ASSERT_NE(VorpaValueAssignW(distance, tuple, &value), 0) << lastError();
            expected.push_back({{from, 5 - to}, value.Double});
        }
    // The rows were collected in writing order; the 16 tuples are distinct, so sorting by tuple
    // alone gives one definite order.
    std::sort(expected.begin(), expected.end(),
              [](const Row& a, const Row& b) { return a.tuple < b.tuple; });
    EXPECT_EQ(doubles(distance, 2), expected);
}

TEST_F(ValuesTest, WritesInRandomOrderAgreeWithAReferenceModel) {
    // Few tuples and many writes: repeated tuples, defaults that remove entries, reads
    // between batches of writes of every size.
    const int distance = handle(L"Distance");
    // The reference map starts empty, so the identifier must too.
    ASSERT_NE(VorpaIdentifierEmpty(distance), 0);
    std::map<std::vector<int>, double> reference;
    // The fixed seed gives the same sequence of writes in each run, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> city(1, 4), batch(1, 40), kind(0, 9);
    for (int round = 0; round < 200; ++round) {
        const int writes = batch(random);
        for (int w = 0; w < writes; ++w) {
            // Braced initialisers are evaluated from left to right, which keeps the two draws in a
            // definite order.
            int tuple[2] = {city(random), city(random)};
            // About three writes in ten are defaults. The others carry their round and position,
            // as 205 for write 5 of round 2, so a stale value can be told from a fresh one.
            const double value = kind(random) < 3 ? 0.0 : static_cast<double>(round * 100 + w);
            VorpaValueW record = number(value);
            ASSERT_NE(VorpaValueAssignW(distance, tuple, &record), 0);
            // Tests the value and not the draw, because write 0 of round 0 computes 0.0 even when
            // no default was drawn.
            if (value == 0.0)
                reference.erase({tuple[0], tuple[1]});
            else
                reference[{tuple[0], tuple[1]}] = value;
        }
        std::vector<Row> expected;
        for (const auto& [tuple, value] : reference) expected.push_back({tuple, value});
        // The rounds take turns between a count, a single lookup and a full walk, so each kind of
        // read gets to be the first one after a batch of writes.
        if (round % 3 == 0) {
            int card = 0;
            ASSERT_NE(VorpaValueCard(distance, &card), 0);
            ASSERT_EQ(card, static_cast<int>(reference.size())) << "round " << round;
        } else if (round % 3 == 1) {
            int tuple[2] = {city(random), city(random)};
            VorpaValueW record{};
            ASSERT_NE(VorpaValueRetrieveW(distance, tuple, &record), 0);
            auto it = reference.find({tuple[0], tuple[1]});
            // A tuple without an entry still reads successfully and gives the default 0.
            ASSERT_EQ(record.Double, it == reference.end() ? 0.0 : it->second) << "round " << round;
        } else {
            ASSERT_EQ(doubles(distance, 2), expected) << "round " << round;
        }
    }
}

TEST_F(ValuesTest, IterationContinuesAfterTheLastYieldedTupleWhenValuesChange) {
    const int x = handle(L"x");
    for (int city : {Amsterdam, Paris}) {
        VorpaValueW value = number(city);
        ASSERT_NE(VorpaValueAssignW(x, &city, &value), 0);
    }
    int tuple = 0;
    VorpaValueW value{};
    ASSERT_NE(VorpaValueResetHandle(x), 0);
    ASSERT_NE(VorpaValueNextW(x, &tuple, &value), 0);
    EXPECT_EQ(tuple, Amsterdam);
    // Removing the current entry and adding one behind it must not derail the iteration.
    VorpaValueW zero = number(0), rome = number(4);
    // The assignments use variables of their own, so that tuple keeps the last one delivered, as
    // the iteration left it.
    int amsterdam = Amsterdam, romeTuple = Rome;
    ASSERT_NE(VorpaValueAssignW(x, &amsterdam, &zero), 0);
    ASSERT_NE(VorpaValueAssignW(x, &romeTuple, &rome), 0);
    ASSERT_NE(VorpaValueNextW(x, &tuple, &value), 0);
    EXPECT_EQ(tuple, Paris);
    ASSERT_NE(VorpaValueNextW(x, &tuple, &value), 0);
    EXPECT_EQ(tuple, Rome);
    EXPECT_EQ(VorpaValueNextW(x, &tuple, &value), 0);
    // Asking again after the end stays at the end; the iteration does not wrap round to the first
    // value.
    EXPECT_EQ(VorpaValueNextW(x, &tuple, &value), 0);
    // A reset starts again from the first value.
    ASSERT_NE(VorpaValueResetHandle(x), 0);
    ASSERT_NE(VorpaValueNextW(x, &tuple, &value), 0);
    // Paris now comes first, because the entry for Amsterdam was removed above.
    EXPECT_EQ(tuple, Paris);
}

TEST_F(ValuesTest, TwoHandlesIterateIndependently) {
    // Both handles name the same identifier, but each keeps its own position. The first moves on
    // to the second row, Paris-Berlin, while the second still begins at Amsterdam-Berlin. Neither
    // needs a reset before its first read.
    const int a = handle(L"Distance"), b = handle(L"Distance");
    int tuple[2];
    VorpaValueW value{};
    ASSERT_NE(VorpaValueNextW(a, tuple, &value), 0);
    ASSERT_NE(VorpaValueNextW(a, tuple, &value), 0);
    EXPECT_EQ(tuple[0], Paris);
    ASSERT_NE(VorpaValueNextW(b, tuple, &value), 0);
    EXPECT_EQ(tuple[0], Amsterdam);
}

TEST_F(ValuesTest, AssigningTheDefaultRemovesTheEntry) {
    // One identifier with a value to store and the default that must remove it again. The tuple
    // must have no entry beforehand, or the count would not rise by one.
    struct Case {
        const wchar_t* name;
        int tuple;
        VorpaValueW value;
        VorpaValueW defaultValue;
    };
    wchar_t text[] = L"harbour";
    wchar_t empty[] = L"";
    VorpaValueW someText{}, noText{};
    someText.Length = 7;
    someText.String = text;
    noText.Length = 0;
    noText.String = empty;
    // Negative zero compares equal to zero, so it must remove an entry just as 0 does. For the
    // element-valued Nearest the default is 0, meaning no element.
    const Case cases[] = {
        {L"x", Rome, number(2.5), number(0)},           {L"x", Rome, number(-1), number(-0.0)},
        {L"Stock", Rome, integer(3), integer(0)},       {L"Label", Rome, someText, noText},
        {L"Nearest", Rome, integer(Paris), integer(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const int h = handle(c.name);
        // The second position is there for Stock, which is indexed by hub and year. An integer
        // element is passed as kIntegerOffset plus the integer, here 2020, a year for which Rome
        // has no stock yet.
        int tuple[2] = {c.tuple, kIntegerOffset + 2020};
        int before = 0, card = 0;
        ASSERT_NE(VorpaValueCard(h, &before), 0);
        // The cases are const while the call takes a pointer to a record it may change, so it gets
        // a copy.
        VorpaValueW value = c.value;
        ASSERT_NE(VorpaValueAssignW(h, tuple, &value), 0) << lastError();
        ASSERT_NE(VorpaValueCard(h, &card), 0);
        EXPECT_EQ(card, before + 1);
        value = c.defaultValue;
        ASSERT_NE(VorpaValueAssignW(h, tuple, &value), 0) << lastError();
        ASSERT_NE(VorpaValueCard(h, &card), 0);
        EXPECT_EQ(card, before);
    }
}

TEST_F(ValuesTest, RetrieveGivesStoredValuesAndDefaults) {
    int tuple[2] = {Paris, Berlin};
    VorpaValueW value{};
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Distance"), tuple, &value), 0);
    EXPECT_EQ(value.Double, 1050);
    // The record still holds 1050 from the read before, so the 0 expected next shows that a
    // missing entry overwrites it with the default.
    tuple[1] = Rome;
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Distance"), tuple, &value), 0);
    EXPECT_EQ(value.Double, 0);

    int stock[2] = {Rome, kIntegerOffset + 2022};
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Stock"), stock, &value), 0);
    EXPECT_EQ(value.Int, 7);

    // Element values are element numbers of the range set.
    int paris = Paris;
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Nearest"), &paris, &value), 0);
    EXPECT_EQ(value.Int, Berlin);
    int rome = Rome;
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Nearest"), &rome, &value), 0);
    // Element numbers start at 1, so 0 can stand for no element.
    EXPECT_EQ(value.Int, 0);
}

TEST_F(ValuesTest, TuplesOutsideTheDomainAreRefused) {
    const int stock = handle(L"Stock");
    // A tuple with one position outside its index set, and the quoted name of that set, which the
    // error must mention beside the identifier.
    struct Case {
        int tuple[2];
        const char* names;
    };
    const Case cases[] = {
        {{Amsterdam, kIntegerOffset + 2022}, "'Hubs'"},  // Amsterdam is no hub
        {{Rome, kIntegerOffset + 2021}, "'Years'"},      // 2021 is not in Years
        {{0, kIntegerOffset + 2022}, "'Hubs'"},
        {{Rome, -7}, "'Years'"},
    };
    for (const Case& c : cases) {
        int tuple[2] = {c.tuple[0], c.tuple[1]};
        VorpaValueW value = integer(1);
        EXPECT_EQ(VorpaValueAssignW(stock, tuple, &value), 0);
        EXPECT_NE(lastError().find("'Stock'"), std::string::npos) << lastError();
        EXPECT_NE(lastError().find(c.names), std::string::npos) << lastError();
        // Reading checks the domain as well: a tuple outside it is refused, whereas one inside it
        // without a value gives the default.
        EXPECT_EQ(VorpaValueRetrieveW(stock, tuple, &value), 0);
    }
    VorpaValueW value = integer(1);
    // A null tuple is for scalars; an identifier with indices refuses it.
    EXPECT_EQ(VorpaValueAssignW(stock, nullptr, &value), 0);
}

TEST_F(ValuesTest, ElementValuesMustBelongToTheRangeSet) {
    int rome = Rome;
    // Element values keep their numbers from Cities even where the range is the subset Hubs: 1 is
    // Amsterdam and is refused, 4 is Rome and is accepted.
    VorpaValueW value = integer(Amsterdam);  // not a hub
    EXPECT_EQ(VorpaValueAssignW(handle(L"Route"), &rome, &value), 0);
    EXPECT_NE(lastError().find("'Hubs'"), std::string::npos) << lastError();
    value = integer(Rome);
    EXPECT_NE(VorpaValueAssignW(handle(L"Route"), &rome, &value), 0) << lastError();
    // No city has the number 9, so this fails for the larger range set too.
    value = integer(9);
    EXPECT_EQ(VorpaValueAssignW(handle(L"Nearest"), &rome, &value), 0);
}

TEST_F(ValuesTest, BinaryStorageTakesOnlyZeroAndOne) {
    int paris = Paris;
    VorpaValueW value = integer(2);
    EXPECT_EQ(VorpaValueAssignW(handle(L"Open"), &paris, &value), 0);
    value = integer(1);
    EXPECT_NE(VorpaValueAssignW(handle(L"Open"), &paris, &value), 0);
}

TEST_F(ValuesTest, AnArmedFailureRefusesExactlyTheCountedAssignment) {
    const int distance = handle(L"Distance");
    int tuple[2] = {Rome, Rome};
    VorpaValueW value = number(1);
    // With 2 armed, the first assignment passes, the second is refused and the third passes again:
    // the failure strikes once and then disarms itself.
    int armed = 2;
    VorpaSimFailAssignAfterC(&armed);
    EXPECT_NE(VorpaValueAssignW(distance, tuple, &value), 0);
    EXPECT_EQ(VorpaValueAssignW(distance, tuple, &value), 0);
    EXPECT_NE(lastError().find("armed failure"), std::string::npos);
    EXPECT_NE(VorpaValueAssignW(distance, tuple, &value), 0);
}

TEST_F(ValuesTest, ScalarsUseANullTupleAndIterateOnceWhenSet) {
    const int budget = handle(L"Budget");
    VorpaValueW value{};
    ASSERT_NE(VorpaValueRetrieveW(budget, nullptr, &value), 0);
    EXPECT_EQ(value.Double, 3.5);
    // A scalar that is set yields one row with an empty tuple.
    EXPECT_EQ(doubles(budget, 0), (std::vector<Row>{{{}, 3.5}}));

    value = number(0);
    ASSERT_NE(VorpaValueAssignW(budget, nullptr, &value), 0);
    // Zero is the default here as well, so the scalar has no entry left and the iteration is empty
    // at once.
    EXPECT_TRUE(doubles(budget, 0).empty());
    value = number(12.25);
    ASSERT_NE(VorpaValueAssignW(budget, nullptr, &value), 0);
    ASSERT_NE(VorpaValueRetrieveW(budget, nullptr, &value), 0);
    EXPECT_EQ(value.Double, 12.25);
}

TEST_F(ValuesTest, StringAssignTakesLengthCharacters) {
    const int motto = handle(L"Motto");
    wchar_t text[] = L"carpe diem, and more";
    VorpaValueW value{};
    // Only the first 10 of the 20 characters count, so the stored text ends after "carpe diem"
    // without a terminator at that place.
    value.Length = 10;
    value.String = text;
    ASSERT_NE(VorpaValueAssignW(motto, nullptr, &value), 0);
    wchar_t buffer[64];
    // Length changes its meaning between the calls: characters to take when assigning, capacity of
    // the buffer when reading. It must be set again here, and comes back as 11, the 10 characters
    // plus the terminator.
    value.Length = 64;
    value.String = buffer;
    ASSERT_NE(VorpaValueRetrieveW(motto, nullptr, &value), 0);
    EXPECT_STREQ(buffer, L"carpe diem");
    EXPECT_EQ(value.Length, 11);
}

TEST_F(ValuesTest, EmptyRemovesAllValues) {
    const int distance = handle(L"Distance");
    ASSERT_NE(VorpaIdentifierEmpty(distance), 0);
    EXPECT_TRUE(doubles(distance, 2).empty());
    // A set has no values to empty, so the call is refused and the error names it.
    EXPECT_EQ(VorpaIdentifierEmpty(handle(L"Cities")), 0);
    EXPECT_NE(lastError().find("'Cities'"), std::string::npos) << lastError();
}

TEST_F(ValuesTest, IdentifiersWithoutValuesRefuseValueCalls) {
    VorpaValueW value{};
    int tuple = 1;
    // Tuple and record are both supplied, so the refusals come from the kind of identifier and not
    // from a missing argument.
    for (const wchar_t* name : {L"c", L"Arcs", L"Cities"}) {
        const int h = handle(name);
        EXPECT_EQ(VorpaValueNextW(h, &tuple, &value), 0);
        EXPECT_EQ(VorpaValueRetrieveW(h, &tuple, &value), 0);
        EXPECT_EQ(VorpaValueAssignW(h, &tuple, &value), 0);
    }
}

}  // namespace
}  // namespace simtest
