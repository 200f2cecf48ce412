// The array functions: batches continue one iteration, texts fill each record's own
// buffer, assignments stop at a refused value; and the count of engine calls.
#include "EngineFixture.h"

namespace simtest {
namespace {

using ValueArraysTest = EngineTest;

// Checks the calls that take or deliver several values at once. Tuples travel as one flat array
// with as many integers per record as the identifier has dimensions, next to an array of value
// records. Reading goes on from the handle's current position, so the tests reset the handle
// before each walk. Writing works through the records in order and keeps what was stored before a
// refusal. The last test compares two readings of the engine's call counter.
constexpr int Amsterdam = 1, Berlin = 2, Paris = 3, Rome = 4;

double engineCalls() {
    double count = 0;
    VorpaSimEngineCallCountC(&count);
    return count;
}

TEST_F(ValueArraysTest, BatchesOfAnySizeDeliverWhatSingleCallsDeliver) {
    const int distance = handle(L"Distance");
    ASSERT_NE(VorpaIdentifierEmpty(distance), 0);
    std::vector<int> tuples;
    std::vector<VorpaValueW> values;
    // Written with the first position descending, so the order of assignment differs from the
    // order of iteration. Each value spells its tuple: (4, 1) gets 41.
    for (int from = 4; from >= 1; --from)
        for (int to = 1; to <= 4; ++to) {
            tuples.insert(tuples.end(), {from, to});
            values.push_back(number(from * 10 + to));
        }
    ASSERT_NE(VorpaValueAssignMultiW(distance, static_cast<int>(values.size()), tuples.data(),
                                     values.data()),
              0)
        << lastError();
    const std::vector<Row> expected = doubles(distance, 2);
    ASSERT_EQ(expected.size(), 16u);

    // 16 values in batches of 3 make five full batches and one of 1; 16 takes them all in one
    // call, and 40 asks for more than there are.
    for (int batch : {1, 3, 16, 40}) {
        SCOPED_TRACE(batch);
        ASSERT_NE(VorpaValueResetHandle(distance), 0);
        std::vector<Row> rows;
        std::vector<int> tuple(2 * batch);
        std::vector<VorpaValueW> records(batch);
        for (;;) {
            // The count goes in as room and comes out as the number delivered, so it must be set
            // again before each call.
            int count = batch;
            ASSERT_NE(VorpaValueNextMultiW(distance, &count, tuple.data(), records.data()), 0);
            ASSERT_LE(count, batch);
            // The end shows as a successful call with count 0, unlike VorpaValueNextW, which
            // returns 0 there.
            if (count == 0) break;
            for (int i = 0; i < count; ++i)
                rows.push_back({{tuple[2 * i], tuple[2 * i + 1]}, records[i].Double});
        }
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(ValueArraysTest, TextsFillEachRecordsOwnBufferAndReportCutOnes) {
    const int label = handle(L"Label");
    int tuples[3] = {Amsterdam, Berlin, Rome};
    wchar_t longText[] = L"a text longer than eight";
    wchar_t shortText[] = L"short";
    VorpaValueW assigned[3] = {};
    // On assignment Length counts the characters without a terminator. The third record gives 2 of
    // the 5 characters of "short", so "sh" is stored.
    assigned[0].String = longText, assigned[0].Length = 24;
    assigned[1].String = shortText, assigned[1].Length = 5;
    assigned[2].String = shortText, assigned[2].Length = 2;
    ASSERT_NE(VorpaValueAssignMultiW(label, 3, tuples, assigned), 0) << lastError();

    wchar_t buffers[5][8];
    VorpaValueW records[5];
    // On reading, Length is the capacity including the terminator: 7 characters fit in each
    // buffer.
    for (int i = 0; i < 5; ++i) records[i].String = buffers[i], records[i].Length = 8;
    int read[5];
    int count = 5;
    ASSERT_NE(VorpaValueResetHandle(label), 0);
    ASSERT_NE(VorpaValueNextMultiW(label, &count, read, records), 0);
    ASSERT_EQ(count, 4);  // Paris keeps the file's "capital"
    EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{Amsterdam, Berlin, Paris, Rome}));
    EXPECT_STREQ(buffers[0], L"a text ");
    // The full 24 characters plus the terminator, although only 7 were copied; a Length above the
    // capacity of 8 marks a cut text.
    EXPECT_EQ(records[0].Length, 25);
    EXPECT_STREQ(buffers[1], L"short");
    EXPECT_STREQ(buffers[2], L"capital");
    EXPECT_STREQ(buffers[3], L"sh");
}

TEST_F(ValueArraysTest, AnAssignmentStopsAtTheRefusedValueWithTheValuesBeforeItWritten) {
    const int distance = handle(L"Distance");
    ASSERT_NE(VorpaIdentifierEmpty(distance), 0);
    // The second tuple holds 99, which is no city. The first pair is written before the refusal,
    // and the third, valid by itself, is not.
    int outside[6] = {Amsterdam, Rome, 99, Rome, Paris, Rome};
    VorpaValueW values[3] = {number(1), number(2), number(3)};
    EXPECT_EQ(VorpaValueAssignMultiW(distance, 3, outside, values), 0);
    EXPECT_NE(lastError().find("not in set"), std::string::npos);
    EXPECT_EQ(doubles(distance, 2), (std::vector<Row>{{{Amsterdam, Rome}, 1}}));

    int tuples[6] = {Berlin, Rome, Paris, Rome, Rome, Rome};
    // The armed count runs over the values within an array call: the first is stored, the second
    // fails.
    int armed = 2;
    VorpaSimFailAssignAfterC(&armed);
    EXPECT_EQ(VorpaValueAssignMultiW(distance, 3, tuples, values), 0);
    EXPECT_NE(lastError().find("armed failure"), std::string::npos);
    EXPECT_EQ(doubles(distance, 2),
              (std::vector<Row>{{{Amsterdam, Rome}, 1}, {{Berlin, Rome}, 1}}));

    // A negative count is refused in both directions.
    EXPECT_EQ(VorpaValueAssignMultiW(distance, -1, tuples, values), 0);
    int count = -1;
    EXPECT_EQ(VorpaValueNextMultiW(distance, &count, tuples, values), 0);
}

TEST_F(ValueArraysTest, EveryEngineFunctionCountsAsOneCallAndDiagnosticsDoNot) {
    const int distance = handle(L"Distance");
    // Taken after the handle was made, so that only the calls below are in the difference.
    const double before = engineCalls();
    int tuple[4] = {Rome, Rome, Rome, Rome};  // room for two 2-D tuples, as count says
    VorpaValueW values[2] = {number(1), number(2)};
    int count = 2;
    VorpaValueResetHandle(distance);
    VorpaValueNextMultiW(distance, &count, tuple, values);
    VorpaValueAssignMultiW(distance, 1, tuple, values);
    VorpaValueAssignW(distance, tuple, values);
    int code = 0;
    wchar_t message[512];
    VorpaAPILastErrorW(&code, message);
    VorpaSimLiveHandleCount();
    VorpaSimRaisedErrorCount();
    // The five are the reset, the two array calls, the single assignment and the last-error call.
    // An array call counts once however many records it handles; the live-handle and raised-error
    // counts add nothing.
    EXPECT_EQ(engineCalls() - before, 5);
}

}  // namespace
}  // namespace simtest
