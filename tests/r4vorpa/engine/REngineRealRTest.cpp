// The engine with the R installed on this machine. Each test runs in a process of its own
// (ctest runs them one by one); run together in one process they share one R, which the
// engine starts only once, so no test relies on a fresh R.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HostLink.h"
#include "engine/REngine.h"
#include "support/FailureOf.h"
#include "support/ScopedLocale.h"

namespace {

using enginetest::widen;
using testsupport::failureOf;
using testsupport::ScopedLocale;

// The tests play a host that runs in the locale of its environment (a UTF-8 one, set by
// ctest), as hosts do: the engine converts script texts in the host's locale.
void useTheEnvironmentsLocale() { std::setlocale(LC_ALL, ""); }

class RealR : public ::testing::Test {
  protected:
    void SetUp() override {
        useTheEnvironmentsLocale();
        engine.initialize(widen(REAL_R_HOME).c_str());
    }

    // R's answer to a condition, read back through a failing expression: the engine has no
    // way to return values, so a test asks R to stop with the value as its message.
    std::string ask(const std::wstring& expression) {
        const std::string failure =
            failureOf([&] { engine.executeScript((L"stop(" + expression + L")").c_str()); });
        const std::string prefix = "R_tryEval: Error: ";
        const std::string suffix = "\nat line 1 of the script";
        if (failure.compare(0, prefix.size(), prefix) != 0 ||
            failure.size() < prefix.size() + suffix.size() ||
            failure.compare(failure.size() - suffix.size(), suffix.size(), suffix) != 0)
            return "unexpected: " + failure;
        return failure.substr(prefix.size(), failure.size() - prefix.size() - suffix.size());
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
        "R_tryEval: Error: broken model\nat line 1 of the script");
    EXPECT_EQ(ask(L"paste(first, third)"), "1 0");
}

TEST_F(RealR, ParseFailuresEvaluateNothing) {
    engine.executeScript(L"touched <- FALSE");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"touched <- TRUE; f("); }),
              "R_tryEval: PARSE_INCOMPLETE");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"touched <- TRUE\n1 +* 2"); }),
              "R_tryEval: PARSE_ERROR: 2:4: unexpected '*'");
    EXPECT_EQ(ask(L"touched"), "FALSE");
}

TEST_F(RealR, AParserErrorRaisedAsAnRErrorDoesNotEndTheProcess) {
    // R's parser reports an unknown escape through R's error mechanism, not a status.
    const std::string failure = failureOf([&] { engine.executeScript(L"x <- \"\\q\""); });
    EXPECT_EQ(failure.rfind("R_tryEval: Error: '\\q' is an unrecognized escape", 0), 0u) << failure;
    engine.executeScript(L"y <- 2");
    EXPECT_EQ(ask(L"y"), "2");
}

// However R's parser gives up, the modeller reads the line where, once, and no blank line
// after it: errors R raises while parsing end as runtime errors do, and a string left open
// names the line it opens on. A call left open is seen only past the last line: no line.
TEST_F(RealR, ParseFailuresNameTheirLineAsOtherErrorsDo) {
    struct Case {
        const wchar_t* script;
        std::string failure;
    };
    const Case cases[] = {
        {L"x <- 1\ny <- \"a\\0b\"",
         "R_tryEval: Error: nul character not allowed (line 2)\nat line 2 of the script"},
        {L"x <- 1\n\ny <- \"\\u{zz}\"",
         "R_tryEval: Error: '\\u' used without hex digits in character string starting "
         "\"\"\\u{\"\nat line 3 of the script"},
        {L"x <- \"\\x\"",
         "R_tryEval: Error: '\\x' used without hex digits in character string starting "
         "\"\"\\x\"\nat line 1 of the script"},
        {L"x <- 1\ng <- function(x,\n  x) 1\ny <- 2",
         "R_tryEval: Error: repeated formal argument 'x' on line 3\nat line 3 of the script"},
        {L"x <- 1\ny <- \"abc", "R_tryEval: PARSE_INCOMPLETE: 2: unexpected INCOMPLETE_STRING"},
        {L"x <- 1\ny <- 'abc\n\n", "R_tryEval: PARSE_INCOMPLETE: 2: unexpected INCOMPLETE_STRING"},
        {L"x <- 1\n\n`abc", "R_tryEval: PARSE_INCOMPLETE: 3: unexpected INCOMPLETE_STRING"},
        {L"x <- 1\nr\"(abc)", "R_tryEval: PARSE_INCOMPLETE: 2: unexpected INCOMPLETE_STRING"},
        {L"x <- 1\nf(\n", "R_tryEval: PARSE_INCOMPLETE"},
        {L"x <- 1\ny <- 2 +", "R_tryEval: PARSE_INCOMPLETE"},
        {L"x <- 1\n\nx x", "R_tryEval: PARSE_ERROR: 3:3: unexpected symbol"},
    };
    engine.executeScript(L"touched <- FALSE");
    for (const Case& c : cases) {
        const std::wstring script = std::wstring(L"touched <- TRUE; ") + c.script;
        EXPECT_EQ(failureOf([&] { engine.executeScript(script.c_str()); }), c.failure)
            << "case " << &c - cases;
    }
    EXPECT_EQ(ask(L"touched"), "FALSE");
}

TEST_F(RealR, WideTextReachesRInTheLocaleEncoding) {
    engine.executeScript(L"city <- 'M\u00fcnchen'");
    EXPECT_EQ(ask(L"nchar(city)"), "7");
}

TEST_F(RealR, TextTheHostsLocaleCannotHoldReachesAnROfUtf8Locale) {
    {
        ScopedLocale hosts(LC_ALL, "C");
        EXPECT_EQ(failureOf([&] { engine.executeScript(L"# caf\u00e9\ncity <- 'M\u00fcnchen'"); }),
                  "(no failure)");
    }
    EXPECT_EQ(ask(L"nchar(city)"), "7");
    EXPECT_EQ(ask(L"Encoding(city)"), "UTF-8");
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

// Under Rscript a quit ends the script whatever surrounds it; a script's handler that catches
// errors must not take the refusal for one and let the script go on (and the model be told
// it succeeded).
TEST_F(RealR, AQuitEndsTheScriptWhateverHandlerSurroundsIt) {
    const std::vector<std::pair<const wchar_t*, const char*>> cases = {
        {L"try(q(status = 1), silent = TRUE); left <- 2", "try"},
        {L"tryCatch(quit(), error = function(e) NULL); left <- 2", "tryCatch"},
        {L"f <- function() { tryCatch(q('no'), condition = function(c) NULL); left <<- 2 }; f()",
         "condition handler in a function"},
        {L"withCallingHandlers(q(), error = function(e) invokeRestart('muffleWarning')); "
         L"left <- 2",
         "calling handler"},
        // A package's load hooks run under try(): R reports their errors and goes on loading.
        {L"setHook(packageEvent('stats4', 'onLoad'), function(...) q(status = 5)); "
         L"library(stats4); left <- 2",
         "load hook"},
        // R runs a finalizer at a top level of its own, which the quit ends; the script stops
        // at the end of the expression.
        {L"e <- new.env(); reg.finalizer(e, function(e) q()); rm(e); invisible(gc()); left <- 2",
         "finalizer"},
    };
    for (const auto& [script, what] : cases) {
        engine.executeScript(L"left <- 1");
        const std::string failure = failureOf([&] { engine.executeScript(script); });
        EXPECT_EQ(
            failure.rfind("R_tryEval: R cannot quit inside the host: the script stops here", 0), 0u)
            << what << ": " << failure;
        EXPECT_EQ(ask(L"left"), "1") << what;
    }
    // What the script asked to run on its way out still runs, as it does after an error.
    const std::string failure = failureOf(
        [&] { engine.executeScript(L"f <- function() { on.exit(left <<- 3); q() }; f()"); });
    EXPECT_NE(failure.find("R cannot quit inside the host"), std::string::npos) << failure;
    EXPECT_EQ(ask(L"left"), "3");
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

// R sets variables of its own as it starts (its session directory for the commands it runs,
// and what its Renviron files name): R's, not the host's.
TEST(RealRStart, TheVariablesRSetsAsItStartsAreRsNotTheHosts) {
    unsetenv("R_SESSION_TMPDIR");
    r4vorpa::REngine engine;
    engine.initialize(widen(REAL_R_HOME).c_str());
    EXPECT_EQ(std::getenv("R_SESSION_TMPDIR"), nullptr);
    EXPECT_EQ(failureOf([&] {
                  engine.executeScript(L"stopifnot(Sys.getenv('R_SESSION_TMPDIR') == tempdir())");
              }),
              "(no failure)");
}

TEST(RealRStart, TheHostKeepsItsSignalHandlersThroughStartScriptsAndOverflows) {
    const int signals[] = {SIGINT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGPIPE, SIGUSR1, SIGUSR2};
    struct sigaction before[std::size(signals)]{};
    for (std::size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], nullptr, &before[i]);
    stack_t altStackBefore{};
    sigaltstack(nullptr, &altStackBefore);
    const auto expectUnchanged = [&](const char* when) {
        for (std::size_t i = 0; i < std::size(signals); ++i) {
            struct sigaction after {};
            sigaction(signals[i], nullptr, &after);
            EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i] << " " << when;
        }
        stack_t altStack{};
        sigaltstack(nullptr, &altStack);
        EXPECT_EQ(altStack.ss_sp, altStackBefore.ss_sp) << when;
        EXPECT_EQ(altStack.ss_flags, altStackBefore.ss_flags) << when;
    };
    r4vorpa::REngine engine;
    engine.initialize(widen(REAL_R_HOME).c_str());
    expectUnchanged("after the start");
    const std::string failure = failureOf([&] {
        engine.executeScript(L"x <- list(); for (i in 1:300000) x <- list(x); y <- unlist(x)");
    });
    EXPECT_EQ(failure, "R_tryEval: Error: segfault from C stack overflow\nat line 1 of the script");
    expectUnchanged("after an overflow");
    // R code that R would run while it handles the fault, recursing without end, is no fault
    // on the handler's own stack.
    EXPECT_EQ(failureOf([&] {
                  engine.executeScript(
                      L"withCallingHandlers(y <- unlist(x), error = function(e) { g <- "
                      L"function() g(); g() })");
              }),
              "R_tryEval: Error: segfault from C stack overflow\nat line 1 of the script");
    expectUnchanged("after an overflow with a handler");
    EXPECT_EQ(failureOf([&] {
                  engine.executeScript(L"f <- function(n) f(n + 1); f(1)");
              }).rfind("R_tryEval: Error", 0),
              0u);
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"z <- 3"); }), "(no failure)");
}

TEST_F(RealR, TheHostKeepsItsDirectoryLocaleAndMaskAndRKeepsItsOwn) {
    const std::string directory = std::filesystem::current_path();
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const mode_t hostMask = umask(022);
    umask(hostMask);
    engine.executeScript(
        L"setwd(tempdir()); invisible(Sys.setlocale('LC_CTYPE', 'C')); Sys.umask('777')");
    EXPECT_EQ(std::string(std::filesystem::current_path()), directory);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
    const mode_t maskAfter = umask(022);
    umask(maskAfter);
    EXPECT_EQ(maskAfter, hostMask);
    EXPECT_EQ(ask(L"getwd() == normalizePath(tempdir())"), "TRUE");
    EXPECT_EQ(ask(L"Sys.getlocale('LC_CTYPE')"), "C");
    EXPECT_EQ(ask(L"format(Sys.umask())"), "777");
    const std::wstring restore =
        L"Sys.umask(format(as.octmode(" + std::to_wstring(hostMask) + L")))";
    engine.executeScript(restore.c_str());
}

// The environment is the process's: what R sets or removes in it (Sys.setenv(), Sys.unsetenv())
// is R's, kept for its later calls and the commands it starts; the host's getenv, and the
// programs the host starts, still find the host's. What the host changes between two calls
// reaches R unless R has changed that variable itself.
TEST_F(RealR, TheHostKeepsItsEnvironmentAndRKeepsItsOwnChanges) {
    setenv("VORPA_TEST_HOSTS", "host", 1);
    setenv("VORPA_TEST_BOTH", "host", 1);
    unsetenv("VORPA_TEST_RS");
    unsetenv("VORPA_TEST_LATER");
    engine.executeScript(
        L"Sys.setenv(VORPA_TEST_RS = 'r', VORPA_TEST_BOTH = 'r'); "
        L"Sys.unsetenv('VORPA_TEST_HOSTS')");
    // variable, what the host finds after the call (null: unset)
    const std::pair<const char*, const char*> hosts[] = {
        {"VORPA_TEST_RS", nullptr}, {"VORPA_TEST_BOTH", "host"}, {"VORPA_TEST_HOSTS", "host"}};
    for (const auto& [name, value] : hosts) {
        const char* found = std::getenv(name);
        EXPECT_EQ(found == nullptr ? std::string("(unset)") : std::string(found),
                  value == nullptr ? std::string("(unset)") : std::string(value))
            << name;
    }
    setenv("VORPA_TEST_LATER", "set by the host", 1);
    setenv("VORPA_TEST_BOTH", "host again", 1);
    // variable, what R finds in its next calls (NA: unset)
    const std::pair<const wchar_t*, const char*> rs[] = {{L"VORPA_TEST_RS", "r"},
                                                         {L"VORPA_TEST_BOTH", "r"},
                                                         {L"VORPA_TEST_HOSTS", "NA"},
                                                         {L"VORPA_TEST_LATER", "set by the host"}};
    for (const auto& [name, value] : rs) {
        EXPECT_EQ(ask(L"Sys.getenv('" + std::wstring(name) + L"', NA)"), value);
        EXPECT_EQ(ask(L"system('echo ${" + std::wstring(name) + L"-NA}', intern = TRUE)"), value);
    }
    EXPECT_STREQ(std::getenv("VORPA_TEST_BOTH"), "host again");
    EXPECT_EQ(std::getenv("VORPA_TEST_RS"), nullptr);
    // A variable R takes back goes back to the host's value in R, and R's last change of it
    // is no longer put over the host's.
    engine.executeScript(L"Sys.setenv(VORPA_TEST_BOTH = 'host again')");
    setenv("VORPA_TEST_BOTH", "host's third", 1);
    EXPECT_EQ(ask(L"Sys.getenv('VORPA_TEST_BOTH')"), "host's third");
}

// A script that leaves R's profiler running (Rprof() without Rprof(NULL)) profiles R's later
// calls, not the host's own work between them: the host keeps its profiling timer and signal.
TEST_F(RealR, AProfilerLeftRunningSamplesROnlyWhileRRuns) {
    struct sigaction hostsAction {};
    sigaction(SIGPROF, nullptr, &hostsAction);
    engine.executeScript(L"Rprof(file.path(tempdir(), 'left.out'), interval = 0.005)");
    itimerval timer{};
    getitimer(ITIMER_PROF, &timer);
    EXPECT_EQ(timer.it_value.tv_sec + timer.it_value.tv_usec, 0) << "the timer runs in the host";
    struct sigaction action {};
    sigaction(SIGPROF, nullptr, &action);
    EXPECT_EQ(action.sa_handler, hostsAction.sa_handler);
    engine.executeScript(L"x <- 0; for (i in 1:3e6) x <- x + i");
    // The file's first line names the interval; samples follow.
    EXPECT_EQ(ask(L"{ Rprof(NULL); length(readLines(file.path(tempdir(), 'left.out'))) > 1 }"),
              "TRUE");
}

// A script that forks (parallel's mclapply, mcparallel, makeForkCluster) makes R install its
// own handler for its children's ends, which R leaves installed. The host's handler for its
// own children must be back after the call, and R's again in R's next call, for R's forks.
std::atomic<int> g_HostsChildEnds{0};
void countHostsChildEnds(int, siginfo_t*, void*) { ++g_HostsChildEnds; }

TEST_F(RealR, AScriptThatForksLeavesTheHostItsHandlerForItsOwnChildren) {
    struct sigaction hosts {};
    hosts.sa_sigaction = countHostsChildEnds;
    hosts.sa_flags = SA_SIGINFO | SA_RESTART;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGCHLD, &hosts, &before), 0);
    const auto expectTheHostsHandler = [](const char* after) {
        struct sigaction now {};
        sigaction(SIGCHLD, nullptr, &now);
        EXPECT_EQ(reinterpret_cast<void*>(now.sa_sigaction),
                  reinterpret_cast<void*>(countHostsChildEnds))
            << "after " << after;
        EXPECT_NE(now.sa_flags & SA_SIGINFO, 0) << "after " << after;
    };
    const std::pair<const wchar_t*, const char*> forks[] = {
        {L"r <- parallel::mclapply(1:2, function(i) i * 2); stopifnot(identical(r, list(2, 4)))",
         "mclapply"},
        {L"p <- parallel::mcparallel(6 * 7); stopifnot(parallel::mccollect(p)[[1]] == 42)",
         "mcparallel"},
        {L"cl <- parallel::makeForkCluster(1); parallel::stopCluster(cl)", "a fork cluster"},
    };
    for (const auto& [script, what] : forks) {
        EXPECT_EQ(failureOf([&] { engine.executeScript(script); }), "(no failure)") << what;
        expectTheHostsHandler(what);
        // The host's own child: the host hears of its end.
        const int heard = g_HostsChildEnds;
        const pid_t child = fork();
        if (child == 0) _exit(0);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child) << what;
        EXPECT_GT(g_HostsChildEnds.load(), heard)
            << "the host missed its child's end after " << what;
    }
    // R's child that ends between two calls is R's to collect all the same, in its next call:
    // here one that sleeps past the end of the call that started it.
    const std::string child = ask(L"parallel::mcparallel(Sys.sleep(0.5), detached = TRUE)$pid");
    const std::string state = "/proc/" + child + "/stat";
    const auto hasEnded = [&] {
        std::ifstream stat(state);
        std::string pid, name, letter;
        return !(stat >> pid >> name >> letter) || letter == "Z";
    };
    for (int i = 0; i < 3000 && !hasEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(hasEnded()) << "R's child " << child << " did not end";
    engine.executeScript(L"x <- 1");
    EXPECT_FALSE(std::filesystem::exists(state)) << "R's child " << child << " was not collected";
    sigaction(SIGCHLD, &before, nullptr);
}

// The host side of the engine, as a test sees it: an interrupt it can make pending, and the
// lines that reach its message window.
class StubHost : public r4vorpa::HostLink {
  public:
    bool interruptPending() noexcept override { return pending; }
    bool installInterruptCallback(int (*onInterrupt)(int)) noexcept override {
        callback = onInterrupt;
        return true;
    }
    bool passMessage(int stream, const std::wstring& line) noexcept override {
        lines.emplace_back(stream, line);
        return true;
    }

    std::atomic<bool> pending{false};
    std::atomic<int (*)(int)> callback{nullptr};
    std::vector<std::pair<int, std::wstring>> lines;
};

class RealRWithHost : public ::testing::Test {
  protected:
    void SetUp() override {
        useTheEnvironmentsLocale();
        engine.initialize(widen(REAL_R_HOME).c_str());
    }

    // Runs the script while another thread plays the host's interrupt after a moment.
    std::string interruptedRun(const wchar_t* script, const std::function<void()>& interrupt) {
        std::thread modeller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            interrupt();
        });
        const std::string failure = failureOf([&] { engine.executeScript(script); });
        modeller.join();
        host.pending = false;
        return failure;
    }

    StubHost host;
    r4vorpa::REngine engine{&host};
};

TEST_F(RealRWithHost, TheHostsInterruptStopsARunawayScriptAndRStaysUsable) {
    EXPECT_EQ(interruptedRun(L"repeat {}", [&] { host.pending = true; }),
              "R_tryEval: interrupted\nat line 1 of the script");
    EXPECT_EQ(interruptedRun(L"x <- 0\nwhile (TRUE) x <- sqrt(2)",
                             [&] {
                                 if (auto callback = host.callback.load()) callback(1);
                             }),
              "R_tryEval: interrupted\nat line 2 of the script");
    EXPECT_EQ(host.callback.load(), nullptr);  // withdrawn when the call ends
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"y <- 1"); }), "(no failure)");
}

// A host that keeps its interrupt pending after a script stopped (the modeller pressed stop)
// stops the next script too; only the calls into R of one call from the model share one.
TEST_F(RealRWithHost, AnInterruptStillPendingStopsTheNextScriptToo) {
    host.pending = true;
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"repeat {}"); }),
              "R_tryEval: interrupted\nat line 1 of the script");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"Sys.sleep(30)"); }),
              "R_tryEval: interrupted\nat line 1 of the script");
    // Also a script too short for R to look for the interrupt: none of it runs.
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"\nran <- TRUE"); }),
              "R_tryEval: interrupted\nat line 2 of the script");
    host.pending = false;
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"stopifnot(!exists('ran'))"); }),
              "(no failure)");
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"y <- 1"); }), "(no failure)");
}

// The line of a script that a pending interrupt stops is found by parsing the script again,
// in R, while R's interrupt is pending: R looks for it every so many evaluations, wherever
// that count falls, and then ended the search, so that now and then the model was told of
// no line. Every script of a long run of them says where it stopped.
TEST_F(RealRWithHost, AScriptAPendingInterruptStopsAlwaysNamesItsLine) {
    host.pending = true;
    for (int run = 0; run < 2000; ++run) {
        const std::string failure = failureOf([&] { engine.executeScript(L"\nran <- TRUE"); });
        ASSERT_EQ(failure, "R_tryEval: interrupted\nat line 2 of the script") << "run " << run;
    }
    host.pending = false;
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"stopifnot(!exists('ran'))"); }),
              "(no failure)");
}

// A host may make its interrupt pending and call back a moment later; R polls in between.
// The script gets one interrupt, not a second one inside its own handler.
TEST_F(RealRWithHost, AnInterruptBothPolledAndCalledBackReachesROnce) {
    const wchar_t* script =
        L"tryCatch(repeat {}, interrupt = function(e) {\n"
        L"  Sys.sleep(1); stop('stopped by the modeller') })";
    EXPECT_EQ(interruptedRun(script,
                             [&] {
                                 host.pending = true;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 if (auto callback = host.callback.load()) callback(1);
                             }),
              "R_tryEval: Error in value[[3L]](cond) : stopped by the modeller\n"
              "at line 1 of the script");
    // Once the host has let go of its interrupt, its next one reaches R again.
    EXPECT_EQ(interruptedRun(L"tryCatch(repeat {}, interrupt = function(e) cat('caught\\n'))\n"
                             L"repeat {}",
                             [&] {
                                 host.pending = true;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 host.pending = false;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 host.pending = true;
                             }),
              "R_tryEval: interrupted\nat line 2 of the script");
}

// A script waiting for a command it started (system(), system2(), a pipe) is stopped by the
// host's interrupt as by Ctrl-C at a terminal: the command gets it and ends, and so does R's
// wait. A process the host started itself from the same thread before is left alone. Without
// this, each script here waits for its command's 1,000 s (ctest's time limit ends it).
TEST_F(RealRWithHost, TheHostsInterruptEndsTheCommandsAScriptWaitsForButNotTheHostsOwn) {
    const char* sleepArguments[] = {"sleep", "1000", nullptr};
    pid_t hostsOwn = 0;
    ASSERT_EQ(posix_spawnp(&hostsOwn, "sleep", nullptr, nullptr,
                           const_cast<char* const*>(sleepArguments), environ),
              0);
    const std::filesystem::path started =
        std::filesystem::temp_directory_path() / ("r4vorpa-started-" + std::to_string(getpid()));
    // Each command says when it has started, so that the interrupt comes while R waits.
    const std::wstring command = L"'touch \"" + widen(started.string()) + L"\"; sleep 1000'";
    const std::vector<std::wstring> scripts = {
        L"system(" + command + L"); cat('never\\n')",
        L"x <- system(" + command + L", intern = TRUE)",
        L"x <- readLines(pipe(" + command + L"))",
        L"system2('sh', c('-c', shQuote(" + command + L")))",
    };
    host.lines.clear();
    for (const std::wstring& script : scripts) {
        std::filesystem::remove(started);
        EXPECT_EQ(interruptedRun(script.c_str(),
                                 [&] {
                                     for (int i = 0; i < 600 && !std::filesystem::exists(started);
                                          ++i)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                     if (auto callback = host.callback.load()) callback(1);
                                 }),
                  "R_tryEval: interrupted\nat line 1 of the script")
            << std::string(script.begin(), script.end());
    }
    std::filesystem::remove(started);
    // R looks for the interrupt only at its next check; the script stops at the end of the
    // expression at the latest.
    EXPECT_TRUE(host.lines.empty()) << "the script went on after the command ended";
    int status = 0;
    EXPECT_EQ(waitpid(hostsOwn, &status, WNOHANG), 0) << "the host's own process was ended";
    kill(hostsOwn, SIGKILL);
    waitpid(hostsOwn, &status, 0);
}

TEST_F(RealRWithHost, RsConsoleReachesTheHostLineByLine) {
    host.lines.clear();
    engine.executeScript(L"cat('first\\nsecond\\n'); print(1:3); message('note'); cat('tail')");
    const std::vector<std::pair<int, std::wstring>> expected = {
        {0, L"first"}, {0, L"second"}, {0, L"[1] 1 2 3"}, {1, L"note"}, {0, L"tail"}};
    EXPECT_EQ(host.lines, expected);
    // An error nobody handles is raised, not printed as well.
    host.lines.clear();
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"stop('once')"); }),
              "R_tryEval: Error: once\nat line 1 of the script");
    EXPECT_TRUE(host.lines.empty());
    // try() prints as it always does.
    engine.executeScript(L"try(stop('shown'))");
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].second, L"Error in try(stop(\"shown\")) : shown");
}

// The process's address space in bytes, from the kernel's count of its pages.
size_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Unused where the sanitizer skips the test below.
[[noreturn, maybe_unused]] void printALongLineUnderALimit(r4vorpa::REngine& engine,
                                                          StubHost& host) {
    // R's 100 MB line and R's copy of it fit, and the console's copy as it grows; its
    // 400 MB as the host's wide text does not.
    const rlimit limit{addressSpace() + (550u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    host.lines.clear();
    const std::string failure = failureOf(
        [&] { engine.executeScript(L"cat(strrep('y', 1e8), '\\n'); cat('R goes on\\n')"); });
    const std::wstring note =
        L"R printed a line too long for the memory left in the host's "
        L"process (100000001 bytes so far); it is left out";
    const std::vector<std::pair<int, std::wstring>> expected = {{1, note}, {0, L"R goes on"}};
    if (failure != "(no failure)" || host.lines != expected) {
        std::fprintf(stderr, "%s; %zu lines\n", failure.c_str(), host.lines.size());
        for (const auto& [stream, line] : host.lines)
            std::fprintf(stderr, "%d: %.100ls\n", stream, line.c_str());
        _exit(1);
    }
    _exit(0);
}

TEST_F(RealRWithHost, ALineTooLongForTheMemoryLeftIsNotLostSilently) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own mappings need the address space a limit takes";
#else
    EXPECT_EXIT(printALongLineUnderALimit(engine, host), testing::ExitedWithCode(0), "");
#endif
}

TEST_F(RealR, WarningsAndMessagesReachTheConsoleAtOnce) {
    testing::internal::CaptureStderr();
    engine.executeScript(L"warning('stock below minimum'); message('solved')");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("stock below minimum"), std::string::npos) << shown;
    EXPECT_NE(shown.find("solved"), std::string::npos) << shown;
}

}  // namespace
