// Classes that convert between the caller's encoding and the engine's: what reaches the
// engine, what comes back into caller buffers, and what happens when conversion fails.
#include <cstring>
#include <optional>

#include "TestSupport.h"
#include "vorpaifc/iVorpaA_CCP_313uni.h"
#include "vorpaifc/iVorpaA_UTF8_313asc.h"
#include "vorpaifc/iVorpaA_UTF8_313uni.h"
#include "vorpaifc/iVorpaA_UTF8_314.h"
#include "vorpaifc/iVorpaW_uni_313asc.h"

namespace vorpaifc_test {
namespace {

using namespace vorpaifc_2_11;

// The literal is split because a hex escape takes in as many hex digits as follow it: "\x9fe"
// would be one oversized escape. The text is five characters but seven bytes, so lengths in these
// tests differ by side: 6 with terminator when wide, 8 in UTF-8.
const std::string kGroesse =
    "Gr\xc3\xb6\xc3\x9f"
    "e";  // "Größe" in UTF-8
// Half of a UTF-16 pair is not a character and has no UTF-8 form, so a conversion to UTF-8 has to
// stop here.
const wchar_t kLoneSurrogate = static_cast<wchar_t>(0xD800);

// Members are built in this order and destroyed in reverse: the locale is in place before the
// interface is created, and the interface goes away before the engine it calls.
class Utf8On314 : public ::testing::Test {
  protected:
    HostLocale locale{"C.UTF-8"};
    FakeEngine engine{kFake314};
    Interface<char> vorpa = Own(CreateiVorpaA_UTF8_314(kFake314));
};

// The second literal is split so that the escape ends at ff and does not take in the c and d.
TEST_F(Utf8On314, InputStringsAreConvertedAndCutAtABadSequence) {
    EXPECT_EQ(vorpa->AttributeSetUnit(1, kGroesse.c_str(),
                                      "ab\xff"
                                      "cd"),
              1);
    const fake::Call& call = engine.last();
    EXPECT_EQ(call.function, "VorpaAttributeSetUnitW");
    ASSERT_EQ(call.wtexts.size(), 2u);
    EXPECT_EQ(call.wtexts[0], std::wstring(L"Größe"));
    // 0xFF occurs nowhere in valid UTF-8. The call still reaches the engine, with the text before
    // the bad byte; "cd" after it is lost too.
    EXPECT_EQ(call.wtexts[1], std::wstring(L"ab"));

    vorpa->ErrorRaise(1, "R_tryEval: fehler \xe2\x82\xac", "R_executeScript");
    EXPECT_EQ(engine.last().wtexts[0], std::wstring(L"R_tryEval: fehler €"));
    EXPECT_EQ(engine.last().wtexts[1], std::wstring(L"R_executeScript"));
    EXPECT_EQ(engine.last().ints, std::vector<long long>{1});

    // A null string stays null, as in the classes that do not convert; an empty one stays empty.
    int handle = 0;
    // Index 0 of wtexts is the name: the fake logs only character strings there, while the other
    // null pointers go to its pointer list alone.
    vorpa->IdentifierHandleCreate(nullptr, nullptr, nullptr, 0, &handle);
    EXPECT_EQ(engine.last().wtexts[0], std::nullopt);
    vorpa->SetAddElement(1, "", &handle);
    EXPECT_EQ(engine.last().wtexts[0], std::wstring());
}

// One output record, every case of the caller's capacity and the engine's reported Length.
struct OutputCase {
    const char* name;
    // Goes into the record's Length before the call.
    int capacity;
    std::wstring engineText;
    // Without a value the fake reports the size of its text plus one, as for "abc" 4.
    std::optional<int> reportedLength;
    int engineGets;       // the capacity the engine is handed
    std::string written;  // the caller's buffer from its start; nullopt-like "" + untouched
    bool untouched;       // nothing may be written at all
    // Length after the call. It counts the terminator and tells the size the whole converted text
    // needs, so it can exceed the capacity.
    int callerLength;
};

// In "engine truncates" the engine has room for abc and a terminator and reports 6 + 1 = 7, which
// the caller gets unchanged. In "longer after conversion" it reports 4 for three characters, but
// the caller sees 4 bytes + 1 = 5. A reported length of zero or less is replaced by the capacity,
// 10. For the unconvertible text the engine reports 5, while the caller gets 3, for "ab" and its
// terminator.
const OutputCase kOutputCases[] = {
    {"fits", 10, L"abc", std::nullopt, 10, std::string("abc\0", 4), false, 4},
    {"capacity 1", 1, L"abc", std::nullopt, 1, std::string("\0", 1), false, 4},
    {"capacity 1, empty text", 1, L"", std::nullopt, 1, std::string("\0", 1), false, 1},
    {"capacity 0", 0, L"abc", std::nullopt, 0, "", true, 4},
    {"negative capacity", -3, L"abc", std::nullopt, 0, "", true, 4},
    {"engine truncates", 4, L"abcdef", std::nullopt, 4, std::string("abc\0", 4), false, 7},
    // Three wide characters fit, their four UTF-8 bytes fill the buffer without a terminator.
    {"longer after conversion", 4, L"äbc", std::nullopt, 4,
     "\xc3\xa4"
     "bc",
     false, 5},
    {"engine reports more", 10, L"abc", 1000, 10, std::string("abc\0", 4), false, 1000},
    {"engine reports negative", 10, L"abc", -7, 10, std::string("abc\0", 4), false, 10},
    {"engine reports zero", 10, L"abc", 0, 10, std::string("abc\0", 4), false, 10},
    {"unconvertible text", 10, std::wstring(L"ab") + kLoneSurrogate + L"c", std::nullopt, 10,
     std::string("ab\0", 3), false, 3},
};

// Callers must name Record, since it cannot be deduced from a lambda passed as a std::function.
template <class Record>
void ExpectOutputCases(FakeEngine& engine, const std::function<int(Record*)>& call) {
    for (const OutputCase& c : kOutputCases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine.script().wtext = c.engineText;
        engine.script().reportedLength = c.reportedLength;
        char buffer[32];
        // The filler makes an unwritten byte recognisable in the checks below.
        std::memset(buffer, 'Z', sizeof buffer);
        Record record;
        record.Length = c.capacity;
        record.String = buffer;
        EXPECT_EQ(call(&record), 1);
        // The fake logs Length on entry, before it writes its own value there, so this is the
        // capacity after a negative one became 0.
        EXPECT_EQ(engine.last().recordLengths[0], c.engineGets);
        EXPECT_EQ(record.Length, c.callerLength);
        // The engine works on wide text, yet the record must come back with the caller's own
        // pointer in it.
        EXPECT_EQ(record.String, buffer);
        // Clamped before the cast, as -3 would turn into a huge unsigned number. With room 0 the
        // last check covers the whole buffer.
        const size_t room = static_cast<size_t>(std::max(c.capacity, 0));
        if (c.untouched) {
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'Z'));
        } else {
            // Compared by size, not as a C string: the terminator counts where one is expected,
            // and the case that fills the buffer has none.
            EXPECT_EQ(std::string(buffer, c.written.size()), c.written);
        }
        // Nothing past the capacity may change: with capacity 4, the remaining 28 bytes are still
        // filler.
        EXPECT_EQ(std::string(buffer + room, sizeof buffer - room),
                  std::string(sizeof buffer - room, 'Z'));
    }
}

// String records and value records go through the same table, as both must obey the same rules.
TEST_F(Utf8On314, OutputRecordsFollowTheLengthRules) {
    ExpectOutputCases<VorpaStringType<char>>(
        engine, [&](VorpaStringType<char>* r) { return vorpa->SetElementToName(1, 2, r); });
    ExpectOutputCases<VorpaValueType<char>>(engine, [&](VorpaValueType<char>* r) {
        int tuple[1] = {0};
        return vorpa->ValueNextS(1, tuple, r);
    });
}

TEST_F(Utf8On314, OutputArraysCopyBackOnlyWhatTheEngineFilled) {
    engine.script().wmultiTexts = {L"one", L"two", L"three"};
    // Hands over three fresh records and returns the count as the call left it. The scripted texts
    // stay set from one run to the next; only the reported count changes.
    auto run = [&](std::optional<int> reported, int count, std::vector<std::string>& texts,
                   std::vector<int>& lengths) {
        engine.script().reportedCount = reported;
        char buffers[3][16];
        std::memset(buffers, 'Z', sizeof buffers);
        VorpaValueType<char> records[3];
        const int capacities[3] = {10, 2, 10};
        for (int i = 0; i < 3; ++i) {
            records[i].Length = capacities[i];
            records[i].String = buffers[i];
        }
        int tuples[3] = {};
        int n = count;
        vorpa->ValueNextMultiS(1, &n, tuples, records);
        texts.clear();
        lengths.clear();
        for (int i = 0; i < 3; ++i) {
            // A buffer that was not written has no terminator, so the search is bounded and yields
            // all 16 filler characters.
            texts.emplace_back(buffers[i], strnlen(buffers[i], 16));
            lengths.push_back(records[i].Length);
        }
        return n;
    };
    std::vector<std::string> texts;
    std::vector<int> lengths;
    EXPECT_EQ(run(std::nullopt, 3, texts, lengths), 3);
    // Capacity 2 leaves the engine room for one character.
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "t", "three"}));
    // The second length is 4, not 2: it tells what "two" needs, though only "t" fitted.
    EXPECT_EQ(lengths, (std::vector<int>{4, 4, 6}));
    EXPECT_EQ(engine.last().recordLengths[0], 10);

    // The fake still fills three records here but reports two. The third must therefore keep its
    // filler and its Length of 10.
    EXPECT_EQ(run(2, 3, texts, lengths), 2);
    EXPECT_EQ(texts[2], std::string(16, 'Z'));
    EXPECT_EQ(lengths[2], 10);

    // An engine reporting more records than it was given cannot make us read past them.
    EXPECT_EQ(run(99, 3, texts, lengths), 99);
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "t", "three"}));

    // No records to hand over: the engine gets a null array.
    for (int count : {0, -1}) {
        run(std::nullopt, count, texts, lengths);
        // The pointers of this call are logged in the order count, tuples, records, so index 2 is
        // the record array.
        EXPECT_EQ(engine.last().pointers[2], nullptr);
        EXPECT_EQ(texts[0], std::string(16, 'Z'));
    }
}

// The caller's Length is 0 throughout: the length handed to the engine comes from the string
// itself, 2 + 1 + 1 = 4 for "ab".
TEST_F(Utf8On314, InputValuesCarryTheirTerminatorAndOneMore) {
    char ab[] = "ab";
    char empty[] = "";
    VorpaValueType<char> records[3];
    records[0].Length = 0;
    records[0].String = ab;
    records[1].Length = 0;
    records[1].String = nullptr;
    records[2].Length = 0;
    records[2].String = empty;
    int tuple[1] = {0};
    for (int i = 0; i < 3; ++i) {
        vorpa->ValueAssignS(1, tuple, &records[i]);
    }
    ASSERT_EQ(engine.calls().size(), 3u);
    EXPECT_EQ(engine.calls()[0].recordLengths, std::vector<int>{4});
    EXPECT_EQ(engine.calls()[0].wvalueTexts[0], std::wstring(L"ab"));
    // A null and an empty value look alike to the engine, Length 0 and no string. This differs
    // from plain string arguments, where an empty text stays empty.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(engine.calls()[i].recordLengths, std::vector<int>{0});
        EXPECT_EQ(engine.calls()[i].wvalueTexts[0], std::nullopt);
    }

    vorpa->ValueAssignMultiS(1, 2, tuple, records);
    EXPECT_EQ(engine.last().function, "VorpaValueAssignMultiW");
    EXPECT_EQ(engine.last().ints, (std::vector<long long>{1, 2}));
    EXPECT_EQ(engine.last().recordLengths, (std::vector<int>{4, 0}));
    vorpa->ValueAssignMultiS(1, 0, tuple, records);
    // Handle and count are logged as integers, so the pointers are the tuple at 0 and the records
    // at 1.
    EXPECT_EQ(engine.last().pointers[1], nullptr);
}

TEST_F(Utf8On314, ReturnedTextsAndLastErrorAreConverted) {
    engine.script().wtext = L"Größe";
    EXPECT_EQ(std::string(vorpa->ErrorMessage(1)), kGroesse);
    EXPECT_EQ(std::string(vorpa->ErrorAttributeName(1, 2)), kGroesse);
    engine.script().returnNull = true;
    EXPECT_EQ(vorpa->ErrorCategory(1), nullptr);

    struct Case {
        int capacity;
        std::optional<std::string> written;  // nullopt: nothing may be written
    };
    // A capacity of -1 means no limit, so the buffer must hold the whole message, here 8 of 16
    // bytes. With 3, two characters and the terminator fit; with 1, the terminator alone.
    const Case cases[] = {{-1, kGroesse},
                          {3, std::string("Gr")},
                          {1, std::string()},
                          {0, std::nullopt},
                          {-2, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char buffer[16];
        std::memset(buffer, 'Z', sizeof buffer);
        int code = 0;
        EXPECT_EQ(vorpa->APILastError(&code, buffer, c.capacity), 1);
        if (!c.written) {
            EXPECT_EQ(std::string(buffer, 16), std::string(16, 'Z'));
        } else {
            EXPECT_EQ(std::string(buffer), *c.written);
        }
    }
    // The conversion of the message reports its failure.
    engine.script().wtext = std::wstring(L"a") + kLoneSurrogate;
    char buffer[16];
    int code = 0;
    // Unlike output records, which are cut at the bad character, this call throws.
    EXPECT_THROW(vorpa->APILastError(&code, buffer, 16), std::runtime_error);
}

TEST_F(Utf8On314, ConversionOperationsWorkOnTheEngineSide) {
    wchar_t wide[8];
    EXPECT_EQ(vorpa->ConvertToVorpa(wide, 8, kGroesse.c_str()), wide);
    EXPECT_STREQ(wide, L"Größe");
    char narrow[16];
    EXPECT_EQ(vorpa->ConvertFromVorpa(narrow, 16, L"Größe"), narrow);
    EXPECT_EQ(std::string(narrow), kGroesse);
    // Three bytes and a terminator fit, and the third is the first half of the two-byte ö.
    EXPECT_EQ(vorpa->ConvertFromVorpa(narrow, 4, L"Größe"), narrow);
    EXPECT_EQ(std::string(narrow), "Gr\xc3");  // bounded by bytes, as the caller asked
    EXPECT_EQ(vorpa->ConvertToVorpa(wide, 1, "a"), wide);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(vorpa->ConvertToVorpa(wide, 8, nullptr), nullptr);

    EXPECT_THROW(vorpa->ConvertToVorpa(wide, 8, "\xff"), std::runtime_error);
    // This class has a wide engine side, so a narrow destination is refused whatever the text.
    EXPECT_THROW(vorpa->ConvertToVorpa(narrow, 16, "x"), std::runtime_error);
    // The casts pick the all-narrow overload, which a bare nullptr could not do.
    EXPECT_THROW(
        vorpa->ConvertFromVorpa(static_cast<char*>(nullptr), 0, static_cast<const char*>(nullptr)),
        std::runtime_error);
}

// The C locale's code page is ASCII: characters beyond it cannot reach a narrow engine.
class CodePageEngine : public ::testing::Test {
  protected:
    // No interface is held here, because the tests on this engine need different classes.
    HostLocale locale{"C"};
    FakeEngine engine{kFake313asc};
};

TEST_F(CodePageEngine, Utf8InputIsCutBeforeAnUnmappableCharacter) {
    auto vorpa = Own(CreateiVorpaA_UTF8_313asc(kFake313asc));
    vorpa->ErrorRaise(1,
                      "a\xc3\xa9"
                      "b",
                      "ok");
    EXPECT_EQ(engine.last().function, "VorpaErrorRaise");
    // The two bytes of é are one character without an ASCII form; the b behind it is dropped as
    // well.
    EXPECT_EQ(engine.last().texts[0], std::string("a"));
    EXPECT_EQ(engine.last().texts[1], std::string("ok"));

    // A byte the code page does not define comes back as far as it converted.
    engine.script().text = "x\xe9y";
    char buffer[8];
    VorpaStringType<char> name{8, buffer};
    vorpa->AttributeName(1, &name);
    EXPECT_STREQ(buffer, "x");
    // One converted character plus the terminator, not the 4 the engine reported for its three
    // bytes.
    EXPECT_EQ(name.Length, 2);
}

TEST_F(CodePageEngine, WideCallersShareOneResultBufferPerKindAcrossObjects) {
    auto first = Own(CreateiVorpaW_uni_313asc(kFake313asc));
    auto second = Own(CreateiVorpaW_uni_313asc(kFake313asc));
    first->ErrorRaise(1, L"aéb", L"loc");
    EXPECT_EQ(engine.last().texts[0], std::string("a"));

    engine.script().text = "first";
    const wchar_t* message = first->ErrorMessage(1);
    EXPECT_STREQ(message, L"first");
    engine.script().text = "node1";
    const wchar_t* node = first->ErrorNode(1, 1);
    engine.script().text = "other";
    // Another object and another method, yet the same pointer comes back. A text returned earlier
    // is therefore overwritten, and a caller who needs it longer must copy it.
    EXPECT_EQ(second->ErrorCode(2), message);
    EXPECT_STREQ(message, L"other");
    EXPECT_STREQ(node, L"node1");  // the two-argument buffer is a different one
}

// The 3.13 wide engine takes wide strings under plain names, from UTF-8 and code-page callers.
TEST(WideEngine313, NarrowCallersAreConvertedUnderPlainNames) {
    HostLocale locale{"C"};  // code page: ASCII
    FakeEngine engine(kFake313uni);
    auto utf8 = Own(CreateiVorpaA_UTF8_313uni(kFake313uni));
    auto ccp = Own(CreateiVorpaA_CCP_313uni(kFake313uni));

    utf8->ErrorRaise(1, kGroesse.c_str(), "loc");
    EXPECT_EQ(engine.last().function, "VorpaErrorRaise");
    EXPECT_EQ(engine.last().wtexts[0], std::wstring(L"Größe"));
    ccp->ErrorRaise(1, kGroesse.c_str(), "loc");
    EXPECT_EQ(engine.last().wtexts[0], std::wstring(L"Gr"));  // cut where ASCII ends

    engine.script().wtext = L"Größe";
    char buffer[16];
    VorpaStringType<char> name{16, buffer};
    utf8->SetOrdinalToName(1, 1, &name);
    EXPECT_EQ(std::string(buffer), kGroesse);
    EXPECT_EQ(name.Length, 8);
    // The call before left 8 in Length, so the capacity has to be set again.
    name.Length = 16;
    ccp->SetOrdinalToName(1, 1, &name);
    EXPECT_EQ(std::string(buffer), "Gr");
    EXPECT_EQ(name.Length, 3);
    EXPECT_EQ(std::string(utf8->ErrorFilename(1)), kGroesse);
}

// A converter that cannot be opened: the swallowing paths give empty texts, the others say why.
TEST(UnopenableConverter, GivesEmptyTextsOrAClearError) {
    HostLocale locale{"C", "xx_XX.NO-SUCH-CHARSET"};
    FakeEngine engine(kFake313asc);
    auto vorpa = Own(CreateiVorpaW_uni_313asc(kFake313asc));

    vorpa->ErrorRaise(1, L"abc", L"loc");
    EXPECT_EQ(engine.last().texts[0], std::string());
    EXPECT_EQ(engine.last().texts[1], std::string());

    engine.script().text = "name";
    wchar_t buffer[8];
    std::wmemset(buffer, L'Z', 8);
    VorpaStringType<wchar_t> name{8, buffer};
    vorpa->AttributeName(1, &name);
    EXPECT_EQ(buffer[0], L'\0');
    // Only the terminator was written; the filler behind it is intact.
    EXPECT_EQ(buffer[1], L'Z');

    // A method that returns text has no buffer in which to leave an empty one, and here it throws.
    EXPECT_EQ(failureOf([&] { vorpa->ErrorMessage(1); }), "character-set converter is not open");
    int code = 0;
    EXPECT_THROW(vorpa->APILastError(&code, buffer, 8), std::runtime_error);
    char narrow[4];
    EXPECT_THROW(vorpa->ConvertToVorpa(narrow, 4, L"a"), std::runtime_error);
}

}  // namespace
}  // namespace vorpaifc_test
