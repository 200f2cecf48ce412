// Every text result honours the caller's capacity: at most Length - 1 characters and a
// terminator, nothing written past the buffer, Length set to the full length + 1.
#include <functional>

#include "EngineFixture.h"

namespace simtest {
namespace {

using StringRecordsTest = EngineTest;

// Puts the engine calls that return text through one shared set of capacity checks. The sources
// table pairs the text each call must give with an adapter that wraps a plain buffer and capacity
// in the record the call takes and hands back the Length it leaves there. Two tests walk that
// table, one with several capacities over a guard-filled buffer, one with a null buffer. The
// last-error call takes a bare buffer without a capacity, so it has a test of its own.
constexpr wchar_t kGuard = L'#';
// Must stay above length + 1 for the longest text in the table, now 31 characters, so that every
// capacity tried lies inside the buffer and leaves guards behind it.
constexpr int kBufferSize = 40;

// One text result of the engine: fills a record of the given capacity, returns the new Length.
using TextSource = std::function<int(wchar_t* buffer, int capacity)>;

struct Source {
    const char* what;
    std::wstring text;
    TextSource fetch;
};

std::vector<Source> sources(EngineTest& test) {
    (void)test;
    const auto viaString = [](std::function<int(VorpaStringW*)> call) {
        return [call](wchar_t* buffer, int capacity) {
            VorpaStringW record{capacity, buffer};
            EXPECT_NE(call(&record), 0);
            return record.Length;
        };
    };
    const auto viaValue = [](std::function<int(VorpaValueW*)> call) {
        return [call](wchar_t* buffer, int capacity) {
            VorpaValueW value{};
            value.Length = capacity;
            value.String = buffer;
            EXPECT_NE(call(&value), 0);
            return value.Length;
        };
    };
    int cities = 0, rate = 0, label = 0;
    VorpaIdentifierHandleCreateW(L"Cities", nullptr, nullptr, 0, &cities);
    VorpaIdentifierHandleCreateW(L"lib::Rate", nullptr, nullptr, 0, &rate);
    VorpaIdentifierHandleCreateW(L"Label", nullptr, nullptr, 0, &label);
    // Older errors go first, so that index 0 in the last two table entries is the error raised
    // here.
    VorpaSimClearRaisedErrors();
    VorpaErrorRaiseW(1, L"R_tryEval: object 'x' not found", L"R_executeScript");
    return {
        {"AttributeNameW", L"lib::Rate",
         viaString([=](VorpaStringW* r) { return VorpaAttributeNameW(rate, r); })},
        {"SetElementToNameW", L"Amsterdam",
         viaString([=](VorpaStringW* r) { return VorpaSetElementToNameW(cities, 1, r); })},
        {"ValueRetrieveW", L"capital", viaValue([=](VorpaValueW* v) {
             int paris = 3;
             return VorpaValueRetrieveW(label, &paris, v);
         })},
        {"ValueNextW", L"capital", viaValue([=](VorpaValueW* v) {
             int tuple = 0;
             // The adapter runs once per capacity; without the reset the second run would go on
             // after the first value instead of reading it again.
             VorpaValueResetHandle(label);
             return VorpaValueNextW(label, &tuple, v);
         })},
        {"SimRaisedError message", L"R_tryEval: object 'x' not found",
         viaString([](VorpaStringW* r) { return VorpaSimRaisedError(0, nullptr, r, nullptr); })},
        {"SimRaisedError location", L"R_executeScript",
         viaString([](VorpaStringW* r) { return VorpaSimRaisedError(0, nullptr, nullptr, r); })},
    };
}

TEST_F(StringRecordsTest, CapacityIsHonouredAndTheFullLengthReported) {
    for (const Source& source : sources(*this)) {
        // For "capital" the length is 7: the capacities are 0, 1, 7, 8 and 39, and each must
        // report 8.
        const int length = static_cast<int>(source.text.size());
        // Nothing, a terminator only, too small by one, an exact fit, ample room.
        for (int capacity : {0, 1, length, length + 1, kBufferSize - 1}) {
            SCOPED_TRACE(std::string(source.what) + ", capacity " + std::to_string(capacity));
            wchar_t buffer[kBufferSize];
            std::fill(std::begin(buffer), std::end(buffer), kGuard);
            EXPECT_EQ(source.fetch(buffer, capacity), length + 1);
            // Starts at the capacity itself, so with capacity 0 the whole buffer must be
            // untouched.
            for (int i = capacity; i < kBufferSize; ++i) ASSERT_EQ(buffer[i], kGuard) << "at " << i;
            // Without room for a terminator there is no text to compare, and capacity - 1 would be
            // negative.
            if (capacity == 0) continue;
            // With capacity 7, "capital" is cut to the 6 characters "capita" and the terminator
            // lands at index 6.
            const int written = std::min(length, capacity - 1);
            EXPECT_EQ(std::wstring(buffer, written), source.text.substr(0, written));
            EXPECT_EQ(buffer[written], L'\0');
        }
    }
}

TEST_F(StringRecordsTest, NullBufferOnlyReportsTheLength) {
    for (const Source& source : sources(*this)) {
        SCOPED_TRACE(source.what);
        // 16 is less than some of the texts need, so this also shows that the reported length is
        // not limited by the capacity.
        EXPECT_EQ(source.fetch(nullptr, 16), static_cast<int>(source.text.size()) + 1);
    }
}

TEST_F(StringRecordsTest, LastErrorFitsA512CharacterBuffer) {
    // 2010 characters, far more than the buffer could take if the message quotes the path.
    const std::wstring path = L"/tmp/" + std::wstring(2000, L'p') + L".json";
    closeProject();
    int project = 0;
    ASSERT_EQ(VorpaServerProjectOpenW(path.c_str(), &project), 0);
    wchar_t buffer[600];
    std::fill(std::begin(buffer), std::end(buffer), kGuard);
    int code = 0;
    ASSERT_NE(VorpaAPILastErrorW(&code, buffer), 0);
    EXPECT_LE(wcslen(buffer), 511u);
    for (int i = 512; i < 600; ++i) ASSERT_EQ(buffer[i], kGuard);
    EXPECT_NE(code, 0);
    // Opens a model again, since the project was closed above.
    open(kModel);
}

}  // namespace
}  // namespace simtest
