// The engine with the R installed on this machine. Each test runs in a process of its own
// (ctest runs them one by one); run together in one process they share one R, which the
// engine starts only once, so no test relies on a fresh R.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/REngine.h"

namespace {

using enginetest::failureOf;
using enginetest::widen;

class RealR : public ::testing::Test {
  protected:
    void SetUp() override { engine.initialize(widen(REAL_R_HOME).c_str()); }

    // R's answer to a condition, read back through a failing expression: the engine has no
    // way to return values, so a test asks R to stop with the value as its message.
    std::string ask(const std::wstring& expression) {
        const std::string failure =
            failureOf([&] { engine.executeScript((L"stop(" + expression + L")").c_str()); });
        const std::string prefix = "R_tryEval: Error: ";
        if (failure.compare(0, prefix.size(), prefix) != 0) return "unexpected: " + failure;
        return failure.substr(prefix.size(), failure.size() - prefix.size() - 1);
    }

    r4vorpa::REngine engine;
};

TEST_F(RealR, EvaluatesEveryExpressionOfAScriptInTheGlobalEnvironment) {
    engine.executeScript(L"a <- 1; b <- a + 1\nf <- function(x) x * 10\nd <- f(b)");
    EXPECT_EQ(ask(L"paste(a, b, d)"), "1 2 20");
    engine.executeScript(L"");  // empty text parses to no expression
    engine.executeScript(L"# only a comment");
    EXPECT_EQ(ask(L"exists('d', envir = globalenv())"), "TRUE");
}

TEST_F(RealR, AnErrorMidScriptKeepsEarlierEffectsAndSkipsTheRest) {
    engine.executeScript(L"first <- 0; third <- 0");
    EXPECT_EQ(
        failureOf([&] { engine.executeScript(L"first <- 1; stop('broken model'); third <- 3"); }),
        "R_tryEval: Error: broken model\n");
    EXPECT_EQ(ask(L"paste(first, third)"), "1 0");
}

TEST_F(RealR, ParseFailuresEvaluateNothing) {
    engine.executeScript(L"touched <- FALSE");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"touched <- TRUE; f("); }),
              "R_tryEval: PARSE_INCOMPLETE");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"touched <- TRUE; 1 +* 2"); }),
              "R_tryEval: PARSE_ERROR");
    EXPECT_EQ(ask(L"touched"), "FALSE");
}

TEST_F(RealR, AParserErrorRaisedAsAnRErrorDoesNotEndTheProcess) {
    // R's parser reports an unknown escape through R's error mechanism, not a status.
    const std::string failure = failureOf([&] { engine.executeScript(L"x <- \"\\q\""); });
    EXPECT_EQ(failure.rfind("R_tryEval: Error: '\\q' is an unrecognized escape", 0), 0u) << failure;
    engine.executeScript(L"y <- 2");
    EXPECT_EQ(ask(L"y"), "2");
}

TEST_F(RealR, WideTextReachesRInTheLocaleEncoding) {
    engine.executeScript(L"city <- 'M\u00fcnchen'");
    EXPECT_EQ(ask(L"nchar(city)"), "7");
}

TEST_F(RealR, ALaterEngineUsesTheRunningRAndItsGlobalEnvironment) {
    engine.executeScript(L"kept <- 42");
    try {
        engine.terminate();  // whether the package is installed does not matter here
    } catch (const std::runtime_error&) {
    }
    r4vorpa::REngine second;
    second.initialize(widen(REAL_R_HOME).c_str());  // would end the process if R started again
    second.executeScript(L"kept <- kept + 1");
    EXPECT_EQ(ask(L"kept"), "43");
}

TEST_F(RealR, QuitStopsTheScriptButNotTheProcess) {
    for (const wchar_t* script : {L"left <- 1; q(save = 'no'); left <- 2", L"quit(status = 3)"}) {
        const std::string failure = failureOf([&] { engine.executeScript(script); });
        EXPECT_NE(failure.find("R cannot quit inside the host"), std::string::npos) << failure;
    }
    EXPECT_EQ(ask(L"left"), "1");
}

TEST_F(RealR, InfiniteRecursionIsAnRErrorNotACrash) {
    const std::string failure =
        failureOf([&] { engine.executeScript(L"f <- function(n) f(n + 1); f(1)"); });
    EXPECT_EQ(failure.rfind("R_tryEval: Error", 0), 0u) << failure;
}

TEST_F(RealR, ScriptsRunFromAnotherThreadOfTheHost) {
    std::string failure;
    std::thread worker([&] {
        failure = failureOf([&] {
            engine.executeScript(L"g <- function(n) if (n > 0) g(n - 1) else 'deep'; r <- g(500)");
        });
    });
    worker.join();
    EXPECT_EQ(failure, "(no failure)");
    EXPECT_EQ(ask(L"r"), "deep");
}

TEST(RealRStart, StartsOnAThreadOtherThanTheInitialOneAndServesBoth) {
    r4vorpa::REngine engine;
    std::string failure;
    std::thread starter([&] {
        failure = failureOf([&] {
            engine.initialize(widen(REAL_R_HOME).c_str());
            engine.executeScript(L"g <- function(n) if (n > 0) g(n - 1) else n; g(500)");
        });
    });
    starter.join();
    ASSERT_EQ(failure, "(no failure)");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"g(500)"); }), "(no failure)");
}

TEST(RealRStart, TheHostKeepsItsSignalHandlers) {
    const int signals[] = {SIGINT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGPIPE, SIGUSR1, SIGUSR2};
    struct sigaction before[std::size(signals)]{};
    for (std::size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], nullptr, &before[i]);
    r4vorpa::REngine engine;
    engine.initialize(widen(REAL_R_HOME).c_str());
    for (std::size_t i = 0; i < std::size(signals); ++i) {
        struct sigaction after {};
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
    }
}

TEST_F(RealR, WarningsAndMessagesReachTheConsoleAtOnce) {
    testing::internal::CaptureStderr();
    engine.executeScript(L"warning('stock below minimum'); message('solved')");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("stock below minimum"), std::string::npos) << shown;
    EXPECT_NE(shown.find("solved"), std::string::npos) << shown;
}

}  // namespace
