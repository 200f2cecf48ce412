// Handles: a new one for every request, counted until deleted, gone with the project.
#include <cstdlib>

#include "EngineFixture.h"

namespace simtest {
namespace {

// Built before the engine's own state, so destroyed after it at exit, like the state of an R
// package that closes its project when the process ends. Once armed by a test (which has
// used the engine, so the engine's state dies first), its calls must fail cleanly instead
// of reading the destroyed state; a failure aborts the test process.
struct CallsAfterTheEngineIsGone {
    bool armed = false;
    ~CallsAfterTheEngineIsGone() {
        if (!armed) return;
        int code = 0;
        wchar_t message[512];
        if (VorpaAPILastErrorW(&code, message) != 0 || VorpaIdentifierHandleDelete(1) != 0 ||
            VorpaProjectClose(1, 0) != 0 || VorpaSimLiveHandleCount() != 0)
            std::abort();
    }
} g_CallsAfterTheEngineIsGone;

using HandlesTest = EngineTest;

TEST_F(HandlesTest, EveryHandleReturningCallHandsOutANewCountedHandle) {
    const int before = VorpaSimLiveHandleCount();
    const int first = handle(L"Distance");
    const int second = handle(L"Distance");
    EXPECT_NE(first, second);
    int domain[2] = {0, 0}, roots[2] = {0, 0}, range = 0, again = 0;
    ASSERT_NE(VorpaAttributeDeclarationDomain(first, domain), 0);
    ASSERT_NE(VorpaAttributeRootDomain(first, roots), 0);
    ASSERT_NE(VorpaAttributeElementRange(handle(L"Nearest"), &range), 0);
    ASSERT_NE(VorpaAttributeElementRange(handle(L"Nearest"), &again), 0);
    EXPECT_NE(range, again);
    EXPECT_NE(roots[0], roots[1]);
    EXPECT_EQ(VorpaSimLiveHandleCount(), before + 10);
    int count = 0;
    VorpaSimLiveHandleCountC(&count);
    EXPECT_EQ(count, before + 10);

    for (int h : {first, second, domain[0], domain[1], roots[0], roots[1], range, again})
        ASSERT_NE(VorpaIdentifierHandleDelete(h), 0);
    EXPECT_EQ(VorpaSimLiveHandleCount(), before + 2);
}

TEST_F(HandlesTest, DeletingAnUnknownOrDeletedHandleFails) {
    const int h = handle(L"Cities");
    ASSERT_NE(VorpaIdentifierHandleDelete(h), 0);
    EXPECT_EQ(VorpaIdentifierHandleDelete(h), 0);
    EXPECT_NE(lastError().find(std::to_string(h)), std::string::npos) << lastError();
    EXPECT_EQ(VorpaIdentifierHandleDelete(0), 0);
    int card = 0;
    EXPECT_EQ(VorpaValueCard(h, &card), 0);
}

TEST_F(HandlesTest, ClosingTheProjectReleasesItsHandlesAndInvalidatesThem) {
    const int h = handle(L"Cities");
    EXPECT_GT(VorpaSimLiveHandleCount(), 0);
    int card = 0;
    // The handle last used must not outlive the close.
    ASSERT_NE(VorpaValueCard(h, &card), 0);
    closeProject();
    EXPECT_EQ(VorpaSimLiveHandleCount(), 0);
    EXPECT_EQ(VorpaValueCard(h, &card), 0);
    open(kModel);
    // Numbers are not reused, so the old handle stays unknown in the new project.
    EXPECT_EQ(VorpaValueCard(h, &card), 0);
    EXPECT_NE(handle(L"Cities"), h);
}

TEST_F(HandlesTest, CallsAfterTheEngineIsDestroyedAtExitFail) {
    // The check runs when this process ends; see CallsAfterTheEngineIsGone.
    g_CallsAfterTheEngineIsGone.armed = true;
    EXPECT_NE(handle(L"Cities"), 0);
}

TEST_F(HandlesTest, OneProjectAtATime) {
    int second = 0;
    EXPECT_EQ(VorpaServerProjectOpenW(m_File->widePath().c_str(), &second), 0);
    int code = 0;
    EXPECT_NE(lastError(&code).find("still open"), std::string::npos) << lastError();
    EXPECT_EQ(VorpaProjectClose(m_Project + 1, 0), 0);
    // Still open after the refused close.
    EXPECT_NE(handle(L"Cities"), 0);
}

TEST_F(HandlesTest, WithoutAProjectEveryCallFails) {
    closeProject();
    int h = 0;
    EXPECT_EQ(VorpaIdentifierHandleCreateW(L"Cities", nullptr, nullptr, 0, &h), 0);
    EXPECT_NE(lastError().find("no project"), std::string::npos) << lastError();
    EXPECT_EQ(VorpaProjectClose(1, 0), 0);
    EXPECT_EQ(VorpaSimProjectSaveW(L"/tmp/never.json"), 0);
    // Raising errors needs no project: the plug-in reports failures of starting R too.
    VorpaSimClearRaisedErrors();
    EXPECT_NE(VorpaErrorRaiseW(1, L"no R", L"R_initialize"), 0);
    EXPECT_EQ(VorpaSimRaisedErrorCount(), 1);
    VorpaSimClearRaisedErrors();
    EXPECT_EQ(VorpaSimRaisedErrorCount(), 0);
}

}  // namespace
}  // namespace simtest
