// Classes whose caller and engine share a character type: what they hand the engine is what
// they were given, and only APILastError and the conversion operations copy.
#include <cstring>

#include "TestSupport.h"
#include "vorpaifc/iVorpaA_CCP_313asc.h"
#include "vorpaifc/iVorpaA_CCP_314.h"
#include "vorpaifc/iVorpaW_uni_314.h"

namespace vorpaifc_test {
namespace {

using namespace vorpaifc_2_11;

// Checks classes that need no text conversion by comparing addresses as well as contents: a
// pointer given to an operation must turn up unchanged in the fake engine's record. The fixture
// pairs a wide class with the recorder of the same library, and each test sets the script, makes a
// call and then reads the record or the caller's buffers. The exceptions to plain forwarding get
// their own tests: the storage check in ProcedureRun, the bounded copy in APILastError and the
// conversion operations. Two tests outside the fixture cover late function lookup and a narrow
// class on the 3.14 engine.
const char* const kStringStorageError =
    "ProcedureRun does not support Storage::String arguments. Please use a Storage::Handle "
    "approach.";

// The recorder and the interface object must name the same library, or the tests would read a
// record that the object's calls never reach.
class PassThrough : public ::testing::Test {
  protected:
    HostLocale locale{"C.UTF-8"};
    FakeEngine engine{kFake314};
    Interface<wchar_t> vorpa = Own(CreateiVorpaW_uni_314(kFake314));
};

// The pointers are compared by address, so a copy with equal text would fail. The scripted result
// 7 differs from the default 1, which shows that the engine's own answer comes back.
TEST_F(PassThrough, ErrorRaiseHandsOverTheVeryPointersAndReturnsTheEngineResult) {
    const wchar_t* message = L"R_tryEval: object 'x' not found";
    const wchar_t* location = L"R_executeScript";
    engine.script().result = 7;
    EXPECT_EQ(vorpa->ErrorRaise(1, message, location), 7);
    const fake::Call& call = engine.last();
    EXPECT_EQ(call.function, "VorpaErrorRaiseW");
    EXPECT_EQ(call.ints, std::vector<long long>{1});
    ASSERT_EQ(call.pointers.size(), 2u);
    EXPECT_EQ(call.pointers[0], message);
    EXPECT_EQ(call.pointers[1], location);
}

// Length goes in as the capacity, 16, and comes back as the text length plus the terminator:
// "Demand" has 6 characters, giving 7.
TEST_F(PassThrough, RecordsAndTextsAreTheCallersOwn) {
    wchar_t buffer[16];
    VorpaStringType<wchar_t> name{16, buffer};
    engine.script().wtext = L"Demand";
    EXPECT_EQ(vorpa->AttributeName(3, &name), 1);
    EXPECT_EQ(engine.last().pointers[0], &name);
    EXPECT_STREQ(buffer, L"Demand");
    EXPECT_EQ(name.Length, 7);

    // An N operation hands a number through without reading or writing it.
    engine.script().touchRecords = false;
    VorpaValueType<wchar_t> number;
    // Only the Double of the union is set. Read as a string record, its bits would give a
    // meaningless length and pointer, which is why the fake is told to leave records alone first.
    number.Double = 2.5;
    int tuple[2] = {4, 5};
    vorpa->ValueNextN(3, tuple, &number);
    EXPECT_EQ(engine.last().function, "VorpaValueNextW");
    EXPECT_EQ(engine.last().pointers[0], tuple);
    EXPECT_EQ(engine.last().pointers[1], &number);
    EXPECT_EQ(number.Double, 2.5);

    // Returned texts are the engine's own.
    EXPECT_EQ(vorpa->ErrorMessage(1), engine.script().wtext.c_str());
    // A null text from the engine must reach the caller as null, not as an empty string.
    engine.script().returnNull = true;
    EXPECT_EQ(vorpa->ErrorNode(1, 2), nullptr);
}

// Covers both what the check on storage codes rejects and when it runs. A storage code of 4 within
// the counted range makes the call throw.
TEST_F(PassThrough, ProcedureRunRefusesStringStorageBeforeAnythingElse) {
    VorpaValueType<wchar_t> args[2];
    int result = 0;
    // A count of 0 never looks at the storage codes; the count itself is not passed.
    EXPECT_EQ(vorpa->ProcedureRun(9, 0, nullptr, args, &result), 1);
    EXPECT_EQ(engine.last().function, "VorpaProcedureRunW");
    EXPECT_EQ(engine.last().ints, std::vector<long long>{9});
    // Index 0 is the null storage pointer, so the arguments are at 1 and the result at 2.
    EXPECT_EQ(engine.last().pointers[1], static_cast<void*>(args));
    EXPECT_EQ(engine.last().pointers[2], &result);

    int storages[2] = {1, 4};
    // Clears the successful call above; otherwise the later check that nothing reached the engine
    // could not hold.
    engine.reset();
    EXPECT_EQ(failureOf([&] { vorpa->ProcedureRun(9, 2, storages, args, &result); }),
              kStringStorageError);
    EXPECT_TRUE(engine.calls().empty());
    // Only the first `count` codes count.
    EXPECT_EQ(vorpa->ProcedureRun(9, 1, storages, args, &result), 1);
    // The asynchronous form makes no such check.
    EXPECT_EQ(vorpa->ProcedureAsyncRunCreate(9, 2, storages, args, &result), 1);
    // The check comes before resolution: an engine without the function still gets this error.
    auto lacking = Own(CreateiVorpaW_uni_314(kFake313asc));
    EXPECT_THROW(
        {
            try {
                // The inner catch singles out the lookup error, so that it cannot be mistaken for
                // the runtime_error expected here.
                lacking->ProcedureRun(9, 2, storages, args, &result);
            } catch (const MethodNotSupportedException&) {
                FAIL() << "resolved before checking";
            }
        },
        std::runtime_error);
}

// APILastError with every kind of capacity, for a wide and a narrow pass-through class.
template <class C>
void ExpectLastErrorCapacities(iVorpaT<C>& object, FakeEngine& engine,
                               const std::basic_string<C>& message) {
    struct Case {
        int capacity;
        size_t expectedChars;  // copied before the terminator; npos: nothing may be written
    };
    // npos marks the capacities for which the buffer must stay as it was. No real count in the
    // table can equal it.
    const size_t untouched = std::string::npos;
    // The message has 20 characters, so 21 is the exact fit, 8 cuts it to 7 plus a terminator, and
    // 1 leaves room for the terminator alone. The capacity -1 is missing because it has a meaning
    // of its own and is checked after the loop.
    const Case cases[] = {{8, 7},   {1, 0},         {2, 1},          {21, 20},
                          {40, 20}, {0, untouched}, {-5, untouched}, {-1000, untouched}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The filler makes each stray write visible, since neither the message nor a terminator
        // contains a 'Z'.
        std::basic_string<C> buffer(64, C('Z'));
        int code = 0;
        engine.script().errorCode = 42;
        EXPECT_EQ(object.APILastError(&code, &buffer[0], c.capacity), 1);
        EXPECT_EQ(code, 42);
        if (c.expectedChars == untouched) {
            // The text is left alone, yet the call still returned 1 and delivered the error code.
            EXPECT_EQ(buffer, std::basic_string<C>(64, C('Z')));
            continue;
        }
        EXPECT_EQ(buffer.substr(0, c.expectedChars), message.substr(0, c.expectedChars));
        // strncpy-like: the rest of the capacity holds terminators, nothing beyond it changes.
        for (int i = static_cast<int>(c.expectedChars); i < c.capacity; ++i) {
            EXPECT_EQ(buffer[i], C()) << i;
        }
        // With capacity 8, the last 56 characters must still be filler.
        EXPECT_EQ(buffer.substr(c.capacity), std::basic_string<C>(64 - c.capacity, C('Z')));
    }
    // -1: the caller promises room, the engine writes straight into its buffer.
    std::basic_string<C> buffer(64, C('Z'));
    int code = 0;
    object.APILastError(&code, &buffer[0], -1);
    // Index 0 is the address of the error code, so the text buffer is at 1.
    EXPECT_EQ(engine.last().pointers[1], buffer.data());
    EXPECT_EQ(buffer.substr(0, message.size() + 1), message + C());
}

TEST_F(PassThrough, APILastErrorCopiesWithinTheCapacity) {
    engine.script().wtext = L"0123456789abcdefghij";
    // The message is passed as a reference into the script itself. Resetting the engine inside the
    // helper would change the expected text as well.
    ExpectLastErrorCapacities(*vorpa, engine, engine.script().wtext);

    FakeEngine narrowEngine(kFake313asc);
    narrowEngine.script().text = "0123456789abcdefghij";
    auto narrow = Own(CreateiVorpaA_CCP_313asc(kFake313asc));
    ExpectLastErrorCapacities(*narrow, narrowEngine, narrowEngine.script().text);
    EXPECT_EQ(narrowEngine.last().function, "VorpaAPILastError");
}

// Capacities count characters including the terminator. In the first case 8 keeps "abcdefg" and a
// terminator, and index 8 is not touched.
TEST_F(PassThrough, ConversionOperationsCopyTheirOwnTypeAndRefuseTheOther) {
    wchar_t destination[12];
    std::wmemset(destination, L'Z', 12);
    EXPECT_EQ(vorpa->ConvertToVorpa(destination, 8, L"abcdefghij"), destination);
    EXPECT_EQ(std::wstring(destination, 8), std::wstring(L"abcdefg\0", 8));
    EXPECT_EQ(destination[8], L'Z');

    std::wmemset(destination, L'Z', 12);
    EXPECT_EQ(vorpa->ConvertFromVorpa(destination, 10, L"ab"), destination);
    // With capacity 10, the two letters are followed by eight terminators, and the filler at index
    // 10 survives.
    EXPECT_EQ(std::wstring(destination, 11), std::wstring(L"ab\0\0\0\0\0\0\0\0Z", 11));

    std::wmemset(destination, L'Z', 12);
    EXPECT_EQ(vorpa->ConvertToVorpa(destination, 1, L"a"), destination);
    EXPECT_EQ(destination[0], L'\0');
    EXPECT_EQ(destination[1], L'Z');

    // A zero capacity, a null destination and a null source each return null instead of throwing.
    EXPECT_EQ(vorpa->ConvertToVorpa(destination, 0, L"a"), nullptr);
    EXPECT_EQ(vorpa->ConvertToVorpa(static_cast<wchar_t*>(nullptr), 4, L"a"), nullptr);
    EXPECT_EQ(vorpa->ConvertFromVorpa(destination, 4, static_cast<const wchar_t*>(nullptr)),
              nullptr);
    // Still the filler from before, so the refused calls wrote nothing here.
    EXPECT_EQ(destination[1], L'Z');

    const std::string mismatch = "ConvertToVorpa type mismatch with underlying Vorpa";
    // The type is checked before the arguments: a null destination with capacity 0 throws here,
    // although the same values return null for the matching type. The casts select the overload,
    // and both directions report the same text.
    EXPECT_EQ(failureOf([&] { vorpa->ConvertToVorpa(static_cast<char*>(nullptr), 0, nullptr); }),
              mismatch);
    EXPECT_EQ(failureOf([&] {
                  vorpa->ConvertFromVorpa(static_cast<wchar_t*>(nullptr), 0,
                                          static_cast<const char*>(nullptr));
              }),
              mismatch);
}

// A function is looked up until it is found, then kept.
TEST(LazyResolution, MissingFunctionIsRetriedAndFoundOnceReachable) {
    // If the symbol is already visible in the process, the first lookup below would succeed and
    // the test could not show a failure.
    if (dlsym(RTLD_DEFAULT, "VorpaErrorRaiseW") != nullptr) {
        GTEST_SKIP() << "a fake engine is already globally visible in this process";
    }
    // No library: every lookup goes to the process's global scope.
    auto vorpa = Own(CreateiVorpaW_uni_314("/nonexistent/libvorpa3.so"));
    try {
        vorpa->ErrorRaise(1, L"m", L"l");
        FAIL() << "no exception";
    } catch (const MethodNotSupportedException& e) {
        EXPECT_STREQ(e.what(), "VorpaErrorRaiseW not found.");
    }
    // RTLD_GLOBAL adds the fake's symbols to the scope that the lookup searches. This has to come
    // after the failed call above.
    LoadedLibrary global(kFake314, RTLD_NOW | RTLD_GLOBAL);
    FakeEngine engine(kFake314);
    // The same object now succeeds, so the earlier failure was not remembered.
    EXPECT_EQ(vorpa->ErrorRaise(1, L"m", L"l"), 1);
    EXPECT_EQ(engine.last().function, "VorpaErrorRaiseW");
}

TEST(CodePage314, StringsGoToTheAFunctionsAsTheyAreAndOnlyWideConversionsWork) {
    HostLocale locale{"C.UTF-8"};
    FakeEngine engine(kFake314);
    auto vorpa = Own(CreateiVorpaA_CCP_314(kFake314));
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // final "e" would otherwise become part of \x9f.
    const char* message =
        "Gr\xc3\xb6\xc3\x9f"
        "e";
    const char* location = "here";
    vorpa->ErrorRaise(1, message, location);
    EXPECT_EQ(engine.last().function, "VorpaErrorRaiseA");
    // The same address, so the bytes were neither converted nor copied on the way to the engine.
    EXPECT_EQ(engine.last().pointers[0], message);
    EXPECT_EQ(engine.last().pointers[1], location);

    wchar_t wide[8];
    // The seven UTF-8 bytes become five wide characters under the locale set above, and the next
    // conversion restores the same bytes.
    EXPECT_EQ(vorpa->ConvertToVorpa(wide, 8, message), wide);
    EXPECT_STREQ(wide, L"Größe");
    char narrow[16];
    EXPECT_EQ(vorpa->ConvertFromVorpa(narrow, 16, L"Größe"), narrow);
    EXPECT_STREQ(narrow, message);
    // Narrow to narrow is refused in both directions, because the other side of a conversion must
    // be wide for this class.
    EXPECT_THROW(vorpa->ConvertToVorpa(narrow, 16, "x"), std::runtime_error);
    EXPECT_THROW(vorpa->ConvertFromVorpa(narrow, 16, "x"), std::runtime_error);
}

}  // namespace
}  // namespace vorpaifc_test
