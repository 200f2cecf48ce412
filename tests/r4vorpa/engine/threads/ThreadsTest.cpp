// The exported procedures called from several host threads at once, as a host that runs
// model procedures in parallel does. Each test is meant to run in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../PluginHarness.h"
#include "../RaisedErrorExpectations.h"
#include "../lifecycle-model/SimulatedEngine.h"

namespace {

constexpr int threadCount = 4;

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
const std::wstring realHome = widen(REAL_R_HOME);

void inThreads(const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) threads.emplace_back(body, t);
    for (std::thread& thread : threads) thread.join();
}

// A read, some work and a write of one R variable: two scripts running at once would lose
// an update, if R survived them at all.
const wchar_t* const countingScript =
    L"seen <- counter; x <- sum(runif(1e4)); y <- lapply(1:50, function(i) rnorm(10)); "
    L"counter <- seen + 1L";

class Threads : public ::testing::Test {
  protected:
    // Proof that R runs scripts and holds the count: the script's own error carries it.
    void expectRunningWithCount(int count) {
        plugin.executeScript(L"stop('counter is ', counter)");
        expectRaisedStartingWith(engine.take(),
                                 L"R_tryEval: Error: counter is " + std::to_wstring(count),
                                 L"R_executeScript");
    }
    void expectStopped() {
        plugin.executeScript(L"stop('R still runs scripts')");
        expectNothingButTheCloseScript(engine.take());
    }

    RecordingEngine engine;
    Plugin plugin;
};

TEST_F(Threads, ScriptsFromSeveralThreadsRunOneAtATime) {
    constexpr int scriptsPerThread = 200;
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"counter <- 0L");
    inThreads([this](int) {
        for (int i = 0; i < scriptsPerThread; ++i) plugin.executeScript(countingScript);
    });
    EXPECT_TRUE(engine.take().empty());
    expectRunningWithCount(threadCount * scriptsPerThread);
    plugin.executeScript(L"stopifnot(identical(sum(vapply(1:10, function(i) 2L * i, 0L)), 110L))");
    EXPECT_TRUE(engine.take().empty());
    plugin.terminate();
    expectNothingButTheCloseScript(engine.take());
}

TEST_F(Threads, StartsAndStopsFromSeveralThreadsPairUp) {
    constexpr int pairsPerThread = 50;
    constexpr int total = threadCount * pairsPerThread;
    // While the test holds a start of its own, every thread's start is a nested one, which
    // ignores its R home, and no stop of theirs reaches R.
    const std::wstring homes[] = {realHome, L"", L"/no/such/dir", realHome + L"/"};
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"counter <- 0L");
    inThreads([this, &homes](int t) {
        for (int i = 0; i < pairsPerThread; ++i) {
            plugin.initialize(homes[(t + i) % 4].c_str());
            plugin.executeScript(countingScript);
            plugin.terminate();
        }
    });
    EXPECT_TRUE(engine.take().empty());
    expectRunningWithCount(total);
    plugin.terminate();  // the last start matched
    expectStopped();

    // Without it the threads' starts and stops open and close R in turn; every script runs
    // between its own thread's start and stop.
    inThreads([this](int) {
        for (int i = 0; i < pairsPerThread; ++i) {
            plugin.initialize(realHome.c_str());
            plugin.executeScript(countingScript);
            plugin.terminate();
        }
    });
    expectNothingButTheCloseScript(engine.take());
    expectStopped();
    plugin.initialize(realHome.c_str());
    expectRunningWithCount(2 * total);
    plugin.terminate();
    expectStopped();
}

// A script that makes the host call the plug-in again, on its own thread, while other
// threads wait for their turn.
TEST_F(Threads, AScriptThatCallsThePluginAgainGoesOnWhileOtherThreadsWait) {
    constexpr int scriptsPerThread = 20;
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"counter <- 0L; dyn.load('" REENTRY_FIXTURE_PATH "')");
    inThreads([this](int) {
        for (int i = 0; i < scriptsPerThread; ++i)
            plugin.executeScript(
                L"invisible(.C('reenter_start_and_stop')); "
                L"invisible(.C('reenter_script', 'seen <- counter; counter <- seen + 1L'))");
    });
    EXPECT_TRUE(engine.take().empty());
    expectRunningWithCount(threadCount * scriptsPerThread);
    plugin.terminate();
    expectStopped();
}

// A script that makes the host stop R altogether: the script still runs on the engine, which
// must outlive it.
TEST_F(Threads, AScriptThatMakesTheHostStopRFinishesOnItsEngine) {
    plugin.initialize(realHome.c_str());
    plugin.executeScript(L"dyn.load('" REENTRY_FIXTURE_PATH
                         "'); invisible(.C('reenter_stop')); "
                         L"counter <- 1L; stop('finished after the stop')");
    std::vector<RaisedError> errors = engine.take();
    ASSERT_FALSE(errors.empty());
    // Stopped inside, R has run the close script, which complains only where R does not find
    // the package.
    expectRaisedStartingWith({errors.back()}, L"R_tryEval: Error: finished after the stop",
                             L"R_executeScript");
    errors.pop_back();
    expectNothingButTheCloseScript(errors);
    expectStopped();
    plugin.initialize(realHome.c_str());
    expectRunningWithCount(1);
    plugin.terminate();
}

// The host's interrupt reaches the script that runs while another thread waits for its turn;
// the waiting call then runs.
TEST(ThreadsWithInterrupts, AnInterruptStopsTheRunningScriptWhileAnotherCallWaits) {
    using namespace std::chrono_literals;
    lifecyclemodel::SimulatedEngine engine;
    Plugin plugin;
    plugin.initialize(realHome.c_str());
    std::thread running([&plugin] { plugin.executeScript(L"waited <- FALSE; repeat {}"); });
    std::this_thread::sleep_for(500ms);  // the endless script has its turn
    std::thread waiting([&plugin] { plugin.executeScript(L"waited <- TRUE"); });
    std::this_thread::sleep_for(200ms);  // and the second call waits for it
    engine.requestInterrupt();
    running.join();
    waiting.join();
    engine.clearInterrupt();
    std::vector<RaisedError> errors = engine.take();
    ASSERT_FALSE(errors.empty());
    // The interrupt stays pending until the host clears it, so the waiting call, which comes
    // next, may find it too.
    EXPECT_LE(errors.size(), 2u);
    expectRaisedStartingWith({errors.front()}, L"R_tryEval: interrupted", L"R_executeScript");
    plugin.executeScript(L"stop('R still runs')");
    expectRaisedStartingWith(engine.take(), L"R_tryEval: Error: R still runs", L"R_executeScript");
    plugin.terminate();
}

}  // namespace
