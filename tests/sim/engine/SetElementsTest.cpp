// Element numbers, ordinals and labels of sets, and adding labels through a subset.
#include "EngineFixture.h"

namespace simtest {
namespace {

using SetElementsTest = EngineTest;

// Numbers start at 1. In a root set they have no gaps, so here number and ordinal are the same.
TEST_F(SetElementsTest, RootSetNumbersLabelsInOrderOfAddition) {
    const int cities = handle(L"Cities");
    EXPECT_EQ(elements(cities), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(labels(cities),
              (std::vector<std::wstring>{L"Amsterdam", L"Berlin", L"Paris", L"Rome"}));
    int card = 0;
    ASSERT_NE(VorpaValueCard(cities, &card), 0);
    EXPECT_EQ(card, 4);
}

TEST_F(SetElementsTest, SubsetsKeepTheRootNumbersInAscendingOrder) {
    // Listed as Rome, Berlin: the ordinal order is that of the root's numbers, with a gap.
    EXPECT_EQ(elements(handle(L"Hubs")), (std::vector<int>{2, 4}));
    EXPECT_EQ(labels(handle(L"Hubs")), (std::vector<std::wstring>{L"Berlin", L"Rome"}));
    // Rome is the only capital and still has number 4, as in Cities: a subset never renumbers.
    EXPECT_EQ(elements(handle(L"Capitals")), (std::vector<int>{4}));
}

// The offset keeps numbers positive for negative integers as well. It follows from the edges
// tested further down that it is 1073741822, since the integer -1073741821 has number 1; -5
// therefore gets 1073741817. Number order is value order, so -5 comes first.
TEST_F(SetElementsTest, IntegerElementsAreTheirValuePlusTheOffset) {
    const int years = handle(L"Years");
    EXPECT_EQ(elements(years),
              (std::vector<int>{kIntegerOffset - 5, kIntegerOffset + 2020, kIntegerOffset + 2022}));
    EXPECT_EQ(labels(years), (std::vector<std::wstring>{L"-5", L"2020", L"2022"}));
}

TEST_F(SetElementsTest, OrdinalsOutsideTheSetFailWithElementZero) {
    const int hubs = handle(L"Hubs");
    // Hubs has two elements, so its ordinals are 1 and 2; these are the values just outside and a
    // negative one. The 99 shows that the failing call writes the 0 itself.
    for (int ordinal : {0, -1, 3}) {
        int element = 99;
        EXPECT_EQ(VorpaSetOrdinalToElement(hubs, ordinal, &element), 0) << ordinal;
        EXPECT_EQ(element, 0);
    }
    EXPECT_NE(lastError().find("Hubs"), std::string::npos) << lastError();
}

TEST_F(SetElementsTest, ElementToNameRefusesNonMembers) {
    wchar_t buffer[64];
    VorpaStringW record{64, buffer};
    // Element 1 is Amsterdam, which exists in the root but not in Hubs. Membership is checked
    // against the set asked, not its root.
    EXPECT_EQ(VorpaSetElementToNameW(handle(L"Hubs"), 1, &record), 0);
    int code = 0;
    EXPECT_NE(lastError(&code).find("'Hubs'"), std::string::npos) << lastError();
    EXPECT_NE(code, 0);
}

// Capitals lies in Hubs and Hubs in Cities. Oslo is new to all three, so it takes the root's next
// number, 5, and appears under it at each level.
TEST_F(SetElementsTest, RecursiveAddPutsANewLabelIntoEverySupersetUpToTheRoot) {
    const int capitals = handle(L"Capitals");
    int element = 0;
    ASSERT_NE(VorpaSetAddElementRecursiveW(capitals, L"Oslo", &element), 0) << lastError();
    EXPECT_EQ(element, 5);
    EXPECT_EQ(elements(capitals), (std::vector<int>{4, 5}));
    EXPECT_EQ(elements(handle(L"Hubs")), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(labels(handle(L"Cities")).back(), L"Oslo");
}

// Paris is in Cities but in neither subset. Both gain it under its old number 3, placed before
// Rome's 4, while Cities keeps its four elements.
TEST_F(SetElementsTest, RecursiveAddOfARootLabelKeepsItsNumber) {
    const int capitals = handle(L"Capitals");
    int element = 0;
    ASSERT_NE(VorpaSetAddElementRecursiveW(capitals, L"Paris", &element), 0) << lastError();
    EXPECT_EQ(element, 3);
    EXPECT_EQ(elements(capitals), (std::vector<int>{3, 4}));
    EXPECT_EQ(elements(handle(L"Hubs")), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(elements(handle(L"Cities")).size(), 4u);

    // Adding a label the set already has changes nothing and gives its number.
    ASSERT_NE(VorpaSetAddElementRecursiveW(capitals, L"Rome", &element), 0);
    EXPECT_EQ(element, 4);
    EXPECT_EQ(elements(capitals).size(), 2u);
}

TEST_F(SetElementsTest, LabelsDifferingInCaseAreDifferentElements) {
    int element = 0;
    ASSERT_NE(VorpaSetAddElementRecursiveW(handle(L"Cities"), L"rome", &element), 0);
    // "Rome" is already element 4, so a match that ignored case would return 4 here.
    EXPECT_EQ(element, 5);
}

// A new year must also enter Integers, as a new label enters its supersets. Text is taken only as
// plain decimal digits with an optional minus sign, within the range whose numbers fit an int.
TEST_F(SetElementsTest, RecursiveAddToAnIntegerSetNeedsADecimalInteger) {
    const int years = handle(L"Years");
    const int integers = handle(L"Integers");
    int before = 0;
    ASSERT_NE(VorpaValueCard(integers, &before), 0);
    int element = 0;
    ASSERT_NE(VorpaSetAddElementRecursiveW(years, L"2030", &element), 0) << lastError();
    EXPECT_EQ(element, kIntegerOffset + 2030);
    EXPECT_EQ(elementName(years, element), L"2030");
    int after = 0;
    ASSERT_NE(VorpaValueCard(integers, &after), 0);
    // Exactly one more: 2030 was in no set before.
    EXPECT_EQ(after, before + 1);

    // The reason says which: text that is no integer, or an integer no element number fits.
    const std::pair<const wchar_t*, const char*> refused[] = {
        {L"20x0", "not a decimal integer"},
        {L"", "not a decimal integer"},
        {L" 7", "not a decimal integer"},
        {L"7.0", "not a decimal integer"},
        {L"-", "not a decimal integer"},
        {L"99999999999999999999999", "outside the integers -1073741821 to 1073741825"},
        {L"1073741826", "outside the integers -1073741821 to 1073741825"},
        {L"-1073741822", "outside the integers -1073741821 to 1073741825"},
    };
    for (const auto& [bad, reason] : refused) {
        element = 99;
        EXPECT_EQ(VorpaSetAddElementRecursiveW(years, bad, &element), 0) << "label '" << bad << "'";
        EXPECT_NE(lastError().find("'Years'"), std::string::npos) << lastError();
        EXPECT_NE(lastError().find(reason), std::string::npos) << lastError();
    }
    // The three years of the model and 2030; none of the refused labels left anything behind.
    EXPECT_EQ(elements(years).size(), 4u);
    // The outermost integers allowed. One lower would get number 0, which stands for no element,
    // and one higher would get 2147483648, which does not fit an int.
    for (const wchar_t* edge : {L"-1073741821", L"1073741825"})
        EXPECT_NE(VorpaSetAddElementRecursiveW(years, edge, &element), 0) << lastError();
    EXPECT_EQ(elements(years).front(), 1);
    EXPECT_EQ(elements(years).back(), 2147483647);
}

TEST_F(SetElementsTest, EmptySetsHaveNoFirstElementAndTakeLabelsLikeAnyOther) {
    // Takes the place of the fixture's usual model. The sets are empty in both ways a file can say
    // it: "elements" left out, and an empty list.
    open(R"({ "identifiers": [
        { "name": "Cities", "kind": "set" },
        { "name": "Towns", "kind": "set", "subsetOf": "Cities", "elements": [] },
        { "name": "Years", "kind": "set", "subsetOf": "Integers" },
        { "name": "F", "kind": "parameter", "index": ["Towns", "Years"] }
    ] })");
    for (const wchar_t* name : {L"Cities", L"Towns", L"Years"}) {
        const int set = handle(name);
        int card = 99, element = 99;
        ASSERT_NE(VorpaValueCard(set, &card), 0);
        EXPECT_EQ(card, 0);
        EXPECT_EQ(VorpaSetOrdinalToElement(set, 1, &element), 0);
        EXPECT_EQ(element, 0);
    }
    const int f = handle(L"F");
    EXPECT_TRUE(doubles(f, 2).empty());
    EXPECT_NE(VorpaIdentifierEmpty(f), 0);

    int town = 0, year = 0;
    // Gouda is added through Towns only, and the check on Cities below shows that an empty root
    // receives it as well.
    ASSERT_NE(VorpaSetAddElementRecursiveW(handle(L"Towns"), L"Gouda", &town), 0) << lastError();
    ASSERT_NE(VorpaSetAddElementRecursiveW(handle(L"Years"), L"2024", &year), 0) << lastError();
    EXPECT_EQ(labels(handle(L"Cities")), (std::vector<std::wstring>{L"Gouda"}));
    // Both numbers come from the calls above, so the additions must precede the assignment.
    int tuple[2] = {town, year};
    VorpaValueW value = number(2.5);
    ASSERT_NE(VorpaValueAssignW(f, tuple, &value), 0) << lastError();
    EXPECT_EQ(doubles(f, 2), (std::vector<Row>{{{town, year}, 2.5}}));
}

TEST_F(SetElementsTest, EmptyLabelsAreRefused) {
    int element = 0;
    EXPECT_EQ(VorpaSetAddElementRecursiveW(handle(L"Cities"), L"", &element), 0);
    // Checks the content as well as the return value: a refused label must not stay behind in the
    // set.
    EXPECT_EQ(elements(handle(L"Cities")).size(), 4u);
}

// The handle itself is valid, so the refusal must come from the identifier's kind, and the message
// has to name the identifier.
TEST_F(SetElementsTest, SetOperationsRefuseIdentifiersThatAreNoSets) {
    int element = 0;
    EXPECT_EQ(VorpaSetOrdinalToElement(handle(L"Distance"), 1, &element), 0);
    EXPECT_NE(lastError().find("'Distance'"), std::string::npos) << lastError();
    EXPECT_EQ(VorpaSetAddElementRecursiveW(handle(L"c"), L"Oslo", &element), 0);
}

}  // namespace
}  // namespace simtest
