// The exported procedures as the host calls them, with errors read back from a recording
// engine library. Each test is meant to run in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "FakeRLibrary.h"
#include "PluginHarness.h"
#include "RaisedErrorExpectations.h"

namespace {

const std::wstring installText =
    L"Make sure that R is installed in your system. In case R is missing, install it and then "
    L"close and reopen VORPA.";

using enginetest::widen;
using testsupport::LoadedLibrary;

// Scripts sent to the real home are evaluated by R itself; the fake one only records them and
// answers as the test has scripted.
const std::wstring realHome = widen(REAL_R_HOME);
const std::wstring fakeHome = widen(FAKE_R_HOME);

// The order of the members matters: the engine library is loaded before the plug-in and, as
// members are destroyed in reverse, outlives it.
class Procedures : public ::testing::Test {
  protected:
    RecordingEngine engine;
    Plugin plugin;
};

TEST_F(Procedures, DoNothingWithoutAStartedEngine) {
    EXPECT_EQ(plugin.home(), nullptr);
    plugin.executeScript(L"stop('never run')");
    plugin.executeScript(nullptr);
    plugin.terminate();
    EXPECT_TRUE(engine.take().empty());
}

TEST_F(Procedures, AStartWithoutAnRHomeRaisesTheInstallTextAndLeavesNothingStarted) {
    // The cast gives both list elements the type const wchar_t*; a bare nullptr would leave the
    // list without a common type.
    for (const wchar_t* home : {L"", static_cast<const wchar_t*>(nullptr)}) {
        plugin.initialize(home);
        expectRaised(engine.take(), installText, L"R_initialize");
    }
    // This script would raise an error if R ran it, so an empty list shows that the failed starts
    // left no engine behind.
    plugin.executeScript(L"stop('never run')");
    plugin.terminate();
    EXPECT_TRUE(engine.take().empty());
}

TEST_F(Procedures, AHomeWithoutRNamesTheLibraryAndAGoodHomeStillWorksAfterwards) {
    // The widened temporary lives until the end of the full expression, so its pointer stays valid
    // for the whole call.
    plugin.initialize(widen(EMPTY_R_HOME).c_str());
    expectRaised(engine.take(),
                 L"Could not locate R, shared object " + widen(EMPTY_R_HOME) +
                     L"/lib/libR.so could not be opened...",
                 L"R_initialize");
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"x <- 1");
    EXPECT_TRUE(engine.take().empty());
    plugin.terminate();
    expectNothingButTheCloseScript(engine.take());
}

TEST_F(Procedures, AnRErrorIsRaisedInTheModelAndLaterScriptsRunInTheSameR) {
    plugin.initialize(realHome.c_str());
    // The error stops the script after a <- 1. The next script finds a still 1, which shows both
    // that a <- 3 was skipped and that R kept its state.
    plugin.executeScript(L"a <- 1; stop('demand exceeds capacity'); a <- 3");
    expectRaised(engine.take(),
                 L"R_tryEval: Error: demand exceeds capacity\nat line 1 of the script",
                 L"R_executeScript");
    plugin.executeScript(L"if (a != 1) stop('state lost')");
    // The call is never closed, so parsing ends incomplete and the error carries the name of the
    // parse status.
    plugin.executeScript(L"f(");
    expectRaised(engine.take(), L"R_tryEval: PARSE_INCOMPLETE", L"R_executeScript");
    // With R started a null script is an error, whereas without a started engine it is ignored.
    plugin.executeScript(nullptr);
    expectRaised(engine.take(), L"R_executeScript: no script given", L"R_executeScript");
    plugin.terminate();
    expectNothingButTheCloseScript(engine.take());
}

TEST_F(Procedures, AnErrorTextInvalidInTheLocaleIsStillRaised) {
    plugin.initialize(realHome.c_str());
    // The bytes spell "caf" and then 0xE9, which in UTF-8 opens a three-byte sequence that never
    // follows. The bad byte becomes U+FFFD and the rest of the message survives.
    plugin.executeScript(L"stop(rawToChar(as.raw(c(0x63, 0x61, 0x66, 0xe9))))");
    expectRaised(engine.take(), L"R_tryEval: Error: caf\uFFFD\nat line 1 of the script",
                 L"R_executeScript");
    plugin.terminate();
}

// R lives in its library's globals: a libR of another file would start a second R beside the
// first, which no process survives.
TEST_F(Procedures, AnotherRHomeIsRefusedWhileRRunsAndTheRunningOneServesOn) {
    // A copy has the same contents but is another file, and that alone must be enough for the
    // refusal. The process id keeps parallel runs out of each other's directory.
    const std::filesystem::path otherHome =
        std::filesystem::path(testing::TempDir()) / ("other-r-home-" + std::to_string(getpid()));
    std::filesystem::create_directories(otherHome / "lib");
    std::filesystem::copy_file(std::string(REAL_R_HOME) + "/lib/libR.so", otherHome / "lib/libR.so",
                               std::filesystem::copy_options::overwrite_existing);
    // R is started and stopped first, because the refusal must hold even when no engine is active:
    // terminate leaves R itself running.
    plugin.initialize(realHome.c_str());
    plugin.terminate();
    // Drops whatever the close script raised, so that the next take holds only the refusal.
    engine.take();

    plugin.initialize(widen(otherHome.string()).c_str());
    expectRaised(engine.take(),
                 L"R from " + realHome + L" is already running in this process; a second R from " +
                     widen(otherHome.string()) + L" cannot start beside it",
                 L"R_initialize");
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"x <- 1");
    EXPECT_TRUE(engine.take().empty());
    plugin.terminate();
    std::filesystem::remove_all(otherHome);
}

TEST_F(Procedures, RStartsTwiceInOneProcess) {
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"first <- 1");
    plugin.terminate();
    plugin.initialize(realHome.c_str());
    // The variable from the first round is still there, so the second start reused the running R.
    plugin.executeScript(L"if (first != 1) stop('R was not kept'); second <- 2");
    plugin.terminate();
    expectNothingButTheCloseScript(engine.take());
}

TEST(ProceduresReloaded, RStartsAgainAfterThePluginWasUnloaded) {
    RecordingEngine engine;
    {
        // The inner scope destroys the Plugin and so unloads its library, while the recording
        // engine outside stays loaded.
        Plugin plugin;
        plugin.initialize(realHome.c_str());
        plugin.executeScript(L"first <- 1");
        plugin.terminate();
    }
    // The plug-in is gone with all its memory; the running R must be recognised from R itself.
    EXPECT_FALSE(LoadedLibrary::isLoaded(PLUGIN_PATH));
    Plugin plugin;
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"if (first != 1) stop('R was not kept')");
    expectNothingButTheCloseScript(engine.take());
    // The first load's guard against quit() went with it; this load guards R again.
    plugin.executeScript(L"q(save = 'no')");
    const std::vector<RaisedError> errors = engine.take();
    // Must stop the test on a mismatch, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(L"R cannot quit inside the host"), std::wstring::npos);
    plugin.terminate();
    expectNothingButTheCloseScript(engine.take());
}

// Nesting and the close script, observed through the fake libR, which records every script.
TEST_F(Procedures, NestedStartsShareOneEngineAndOnlyTheLastStopClosesTheProject) {
    FakeRLibrary fake(FAKE_R_HOME "/lib/libR.so");
    // Three starts are now open, two of them with homes that would fail if they were used.
    plugin.initialize(fakeHome.c_str());
    plugin.initialize(nullptr);  // a nested start ignores its R home entirely
    plugin.initialize(L"/no/such/dir");
    fake.script(1, 1);
    // Two of the three stops: the engine must live on and run no close script, so "x <- 1" is the
    // first and only script recorded.
    plugin.terminate();
    plugin.terminate();
    plugin.executeScript(L"x <- 1");
    ASSERT_EQ(fake.scriptCount(), 1);
    EXPECT_EQ(fake.scriptText(0), "x <- 1");

    // Scripting the fake also restarts its record, so the close scripts below are counted from
    // index 0.
    fake.script(1, 1);
    plugin.terminate();
    ASSERT_EQ(fake.scriptCount(), 2);  // by terminate, then by the engine's destructor
    EXPECT_TRUE(enginetest::isCloseScript(fake.scriptText(0))) << fake.scriptText(0);
    EXPECT_TRUE(enginetest::isCloseScript(fake.scriptText(1))) << fake.scriptText(1);
    // One stop more than there were starts, then a script: both do nothing and the count stays at
    // 2.
    plugin.terminate();
    plugin.executeScript(L"y <- 1");
    EXPECT_EQ(fake.scriptCount(), 2);
    EXPECT_EQ(fake.initCount(), 1);
    EXPECT_TRUE(engine.take().empty());
}

TEST_F(Procedures, AFailingCloseScriptIsRaisedOnceByTerminate) {
    FakeRLibrary fake(FAKE_R_HOME "/lib/libR.so");
    plugin.initialize(fakeHome.c_str());
    // Index 0 is the first evaluation after this call, which is the close script run by terminate.
    fake.script(1, 1, 0, "Error: no project\n");
    plugin.terminate();
    expectRaised(engine.take(), L"R_tryEval: Error: no project\n", L"R_terminate");
    // The failed close script still ended the first start; otherwise this would be a nested one.
    plugin.initialize(fakeHome.c_str());  // a fresh engine on the running (fake) R
    fake.script(1, 1);
    plugin.executeScript(L"z <- 1");
    EXPECT_EQ(fake.evaluated(), 1);
    EXPECT_EQ(fake.initCount(), 1);
    plugin.terminate();
    EXPECT_TRUE(engine.take().empty());
}

TEST(ProceduresWithoutErrorFunction, ErrorsDoNotEscapeAndReachStandardError) {
    // With this engine library the error ends up on standard error, prefixed with the procedure's
    // name, and the recorded list stays empty.
    RecordingEngine engine(NO_ERROR_RAISE_ENGINE_PATH);
    Plugin plugin;
    testing::internal::CaptureStderr();
    plugin.initialize(L"");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("R_initialize: Make sure that R is installed"), std::string::npos)
        << shown;
    EXPECT_TRUE(engine.take().empty());
}

TEST(ProceduresWithoutEngine, ErrorsAreDroppedQuietly) {
    // No engine library is loaded here, so unlike in the test above nothing may be printed either.
    Plugin plugin;
    testing::internal::CaptureStderr();
    plugin.initialize(L"");
    plugin.executeScript(L"x <- 1");
    plugin.terminate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
