// The engine's own logic against a scripted fake libR: parse outcomes, error texts, the
// balance of R's protection stack, start-up and the failures of loading.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "EngineTestSupport.h"
#include "FakeRLibrary.h"
#include "engine/REngine.h"
#include "support/FailureOf.h"
#include "support/LoadedLibrary.h"
#include "support/ScopedLocale.h"

namespace {

const std::string installText =
    "Make sure that R is installed in your system. In case R is missing, install it and then "
    "close and reopen VORPA.";

using enginetest::widen;
using testsupport::failureOf;
using testsupport::LoadedLibrary;
using testsupport::ScopedLocale;

class FakeREngine : public ::testing::Test {
  protected:
    void SetUp() override { engine.initialize(widen(FAKE_R_HOME).c_str()); }

    FakeRLibrary fake{FAKE_R_HOME "/lib/libR.so"};
    r4vorpa::REngine engine;
};

TEST_F(FakeREngine, StartsRWithTheFixedCommandLineOnceForAllEngines) {
    const char* expected[] = {"r4vorpa",   "--gui=none", "--no-save",    "--silent",
                              "--vanilla", "--slave",    "--no-readline"};
    ASSERT_EQ(fake.argumentCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(fake.argument(i), expected[i]);
    EXPECT_STREQ(std::getenv("R_HOME"), FAKE_R_HOME);

    // A later engine, while the first lives and after it has gone, uses the running R.
    {
        r4vorpa::REngine second;
        second.initialize(widen(FAKE_R_HOME).c_str());
    }
    r4vorpa::REngine third;
    third.initialize(widen(FAKE_R_HOME).c_str());
    fake.script(1, 1);
    third.executeScript(L"x <- 1");
    EXPECT_EQ(fake.evaluated(), 1);
    EXPECT_EQ(fake.initCount(), 1);
}

struct ParseCase {
    int status;
    const char* expected;
};

TEST_F(FakeREngine, EveryParseStatusButOkFailsWithItsTextAndEvaluatesNothing) {
    const ParseCase cases[] = {
        {0, "R_tryEval: PARSE_NULL"},      {2, "R_tryEval: PARSE_INCOMPLETE"},
        {3, "R_tryEval: PARSE_ERROR"},     {4, "R_tryEval: PARSE_EOF"},
        {5, "R_tryEval: unknown error"},   {-1, "R_tryEval: unknown error"},
        {1000, "R_tryEval: unknown error"}};
    for (const ParseCase& c : cases) {
        fake.script(c.status, 3);
        EXPECT_EQ(failureOf([&] { engine.executeScript(L"x <- 1"); }), c.expected) << c.status;
        EXPECT_EQ(fake.evaluated(), 0) << c.status;
        EXPECT_EQ(fake.protectDepth(), 0) << c.status;
    }
}

TEST_F(FakeREngine, EvaluatesEveryExpressionAndBalancesProtections) {
    fake.script(1, 3);
    engine.executeScript(L"a <- 1; b <- 2; c <- 3");
    EXPECT_EQ(fake.evaluated(), 3);
    EXPECT_EQ(fake.protectDepth(), 0);
    EXPECT_EQ(fake.maxProtectDepth(), 2);
    ASSERT_EQ(fake.scriptCount(), 1);
    EXPECT_EQ(fake.scriptText(0), "a <- 1; b <- 2; c <- 3");

    fake.script(1, 0);  // only a comment: nothing to evaluate, and that is success
    engine.executeScript(L"# nothing");
    EXPECT_EQ(fake.evaluated(), 0);
}

TEST_F(FakeREngine, StopsAtTheFirstFailingExpressionWithRsText) {
    const std::string aborted =
        "the script was aborted (an \"abort\" restart) without an error message";
    struct Case {
        const char* errorText;
        std::string expected;
    } cases[] = {{"Error: boom\n", "R_tryEval: Error: boom\n"},
                 // R left no message: it jumped to the top level without an error.
                 {"", "R_tryEval: " + aborted},
                 {nullptr, "R_tryEval: " + aborted}};
    for (const Case& c : cases) {
        fake.script(1, 3, 1, c.errorText);
        EXPECT_EQ(failureOf([&] { engine.executeScript(L"a <- 1; stop('boom'); c <- 3"); }),
                  c.expected);
        EXPECT_EQ(fake.evaluated(), 2);  // the third expression never ran
        EXPECT_EQ(fake.protectDepth(), 0);
    }
}

TEST_F(FakeREngine, ANullScriptIsAnErrorAndTouchesNothing) {
    fake.script(1, 1);
    EXPECT_EQ(failureOf([&] { engine.executeScript(nullptr); }),
              "R_executeScript: no script given");
    EXPECT_EQ(fake.scriptCount(), 0);
}

TEST_F(FakeREngine, TerminateAndTheDestructorRunTheCloseScriptAndSwallowNothingButInDestructor) {
    fake.script(1, 1, 0, "Error: there is no package called 'vorpa4r'\n");
    EXPECT_EQ(failureOf([&] { engine.terminate(); }),
              "R_tryEval: Error: there is no package called 'vorpa4r'\n");
    ASSERT_EQ(fake.scriptCount(), 1);
    EXPECT_TRUE(enginetest::isCloseScript(fake.scriptText(0))) << fake.scriptText(0);

    fake.script(1, 1, 0, "Error: fails again\n");
    {
        auto doomed = std::make_unique<r4vorpa::REngine>();
        doomed->initialize(widen(FAKE_R_HOME).c_str());
        doomed.reset();  // must not throw although the close script fails
    }
    ASSERT_EQ(fake.scriptCount(), 1);
    EXPECT_TRUE(enginetest::isCloseScript(fake.scriptText(0))) << fake.scriptText(0);
}

TEST_F(FakeREngine, TextTheLocaleCannotRepresentFailsBeforeReachingR) {
    ScopedLocale hosts(LC_CTYPE, "C");
    fake.script(1, 1);
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"x <- '\u00e9t\u00e9'"); }),
              "wcstombs: conversion failed: line 1 holds a character the locale cannot represent");
    EXPECT_EQ(fake.scriptCount(), 0);
}

// Text that is no Unicode never reaches R, whatever the locale: a surrogate alone, and a value
// beyond Unicode, which the C library would write in UTF-8's old long forms that R keeps as
// bytes it cannot show. The model is told the line. In a host of the C locale the text goes
// to R as UTF-8 when that locale cannot hold it, and that road refuses it too.
TEST_F(FakeREngine, TextThatIsNoUnicodeFailsBeforeReachingR) {
    struct Case {
        const char* name;
        std::uint32_t character;
    };
    const Case cases[] = {{"high surrogate", 0xD800},
                          {"low surrogate", 0xDFFF},
                          {"first beyond Unicode", 0x110000},
                          {"six-byte form", 0x7FFFFFFF}};
    fake.script(1, 1);
    for (const char* locale : {"C.UTF-8", "C"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.name);
            ScopedLocale hosts(LC_CTYPE, locale);
            std::wstring text = L"x <- 1\ny <- 'a";
            text.push_back(static_cast<wchar_t>(c.character));
            text += L"b'\n";
            EXPECT_EQ(failureOf([&] { engine.executeScript(text.c_str()); }),
                      "wcstombs: conversion failed: line 2 holds a character the locale cannot "
                      "represent");
            EXPECT_EQ(fake.scriptCount(), 0);
        }
}

// The process's address space in bytes, from the kernel's count of its pages.
size_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Unused where the sanitizer skips the test below.
[[noreturn, maybe_unused]] void executeALargeScriptUnderALimit(r4vorpa::REngine& engine) {
    constexpr size_t characters = 16u << 20;  // 64 MB as wide text, 16 MB as bytes
    const std::wstring script(characters, L'#');
    // Room for 8 MB more: not for the script's copies.
    const rlimit limit{addressSpace() + (8u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    const std::string failure = failureOf([&] { engine.executeScript(script.c_str()); });
    std::fprintf(stderr, "%s\n", failure.c_str());
    _exit(failure ==
                  "R_executeScript: not enough memory to take the script (16777216 "
                  "characters) for R; the host's process has too little left"
              ? 0
              : 1);
}

TEST_F(FakeREngine, AScriptTooLargeForTheMemoryLeftSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own mappings need the address space a limit takes";
#else
    EXPECT_EXIT(executeALargeScriptUnderALimit(engine), testing::ExitedWithCode(0), "");
#endif
}

TEST(REngineUnloaded, RefusesScriptsAndTerminatesQuietly) {
    r4vorpa::REngine engine;
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"x <- 1"); }), installText);
    EXPECT_EQ(failureOf([&] { engine.executeScript(nullptr); }), installText);
    EXPECT_NO_THROW(engine.terminate());
}

TEST(REngineLoading, ANullHomeFailsWithTheInstallText) {
    r4vorpa::REngine engine;
    EXPECT_EQ(failureOf([&] { engine.initialize(nullptr); }), installText);
}

TEST(REngineLoading, AHomeWithoutLibRNamesTheFullPathAndLeavesTheEngineUnloaded) {
    r4vorpa::REngine engine;
    const std::string home = EMPTY_R_HOME "/";
    EXPECT_EQ(failureOf([&] { engine.initialize(widen(home).c_str()); }),
              "Could not locate R, shared object " + home + "/lib/libR.so could not be opened...");
    EXPECT_EQ(std::string(std::getenv("R_HOME")), home);  // set before the library is tried
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"x <- 1"); }), installText);

    // The same engine can still be loaded from a good home afterwards.
    engine.initialize(widen(FAKE_R_HOME).c_str());
    FakeRLibrary fake(FAKE_R_HOME "/lib/libR.so");
    fake.script(1, 1);
    engine.executeScript(L"x <- 1");
    EXPECT_EQ(fake.evaluated(), 1);
}

TEST(REngineLoading, AMissingEntryPointIsNamedAndTheLibraryIsClosedAgain) {
    const std::string library = INCOMPLETE_R_HOME "/lib/libR.so";
    r4vorpa::REngine engine;
    EXPECT_EQ(failureOf([&] { engine.initialize(widen(INCOMPLETE_R_HOME).c_str()); }),
              "could not resolve 'R_curErrorBuf'");
    EXPECT_FALSE(LoadedLibrary::isLoaded(library));
    EXPECT_EQ(failureOf([&] { engine.executeScript(L"x <- 1"); }), installText);
    EXPECT_NO_THROW(engine.terminate());
}

}  // namespace
