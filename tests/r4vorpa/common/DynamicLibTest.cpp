/*
 * Checks the owner of a dlopen handle against a small probe library. The loader counts references
 * per library, so the tests watch whether the probe is still loaded to see that handles are
 * released neither too late nor too often. They share one process-wide loader state, so a test
 * that left the probe loaded would upset the later ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/DynamicLib.h"
#include "support/LoadedLibrary.h"

using Common::DynamicLib;
using testsupport::LoadedLibrary;

namespace {

const std::string kProbe = PROBE_LIBRARY_PATH;

bool probeLoaded() { return LoadedLibrary::isLoaded(kProbe); }

// Returns -1 when the symbol is not found, which cannot be mistaken for the probe's 42.
int callProbe(DynamicLib& lib) {
    auto fn = reinterpret_cast<int (*)()>(lib.GetProcAddress("dynamiclib_probe_value"));
    return fn ? fn() : -1;
}

TEST(DynamicLib, OpensResolvesAndReleasesOnDestruction) {
    // Without this precondition, a reference held elsewhere would make the final check fail for
    // the wrong reason.
    ASSERT_FALSE(probeLoaded());
    {
        DynamicLib lib(kProbe.c_str());
        ASSERT_TRUE(lib.Valid());
        EXPECT_EQ(callProbe(lib), 42);
        EXPECT_EQ(lib.GetProcAddress("no_such_symbol_anywhere"), nullptr);
        EXPECT_TRUE(probeLoaded());
    }
    EXPECT_FALSE(probeLoaded());
}

TEST(DynamicLib, FailedOpenLeavesItClosedAndLooksUpGlobally) {
    DynamicLib missing("/nonexistent/libnothing.so");
    EXPECT_FALSE(missing.Valid());
    // The default scope holds the C library.
    EXPECT_NE(missing.GetProcAddress("malloc"), nullptr);
    EXPECT_FALSE(missing.Open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(missing.Valid());

    // A null path in the constructor leaves the object closed, whereas Open with null, tested
    // next, yields a handle for the program itself.
    DynamicLib none(nullptr);
    EXPECT_FALSE(none.Valid());
}

TEST(DynamicLib, OpenWithNullPathGivesTheProgram) {
    DynamicLib self;
    EXPECT_TRUE(self.Open(nullptr));
    EXPECT_TRUE(self.Valid());
    EXPECT_NE(self.GetProcAddress("malloc"), nullptr);
}

TEST(DynamicLib, CloseIsIdempotentAndDestructorAddsNothing) {
    DynamicLib lib(kProbe.c_str());
    ASSERT_TRUE(lib.Valid());
    lib.Close();
    EXPECT_FALSE(lib.Valid());
    EXPECT_FALSE(probeLoaded());
    lib.Close();
    EXPECT_FALSE(lib.Valid());
    // A second holder must not lose its reference to a stray dlclose of ours.
    DynamicLib other(kProbe.c_str());
    lib.Close();
    EXPECT_EQ(callProbe(other), 42);
}

// Both objects open the same library, so its count is two; the inner destructor takes it to one,
// and only the last Close unloads it.
TEST(DynamicLib, TwoHoldersEachKeepTheirReference) {
    DynamicLib first(kProbe.c_str());
    {
        DynamicLib second(kProbe.c_str());
        EXPECT_EQ(callProbe(second), 42);
    }
    EXPECT_TRUE(probeLoaded());
    EXPECT_EQ(callProbe(first), 42);
    first.Close();
    EXPECT_FALSE(probeLoaded());
}

// Re-opening must not leak the reference held before: after one Close the library is gone.
TEST(DynamicLib, ReopenReleasesTheHandleHeldBefore) {
    {
        // One constructor and two calls to Open take three references. Unless each Open gives back
        // the previous one, the single Close would leave two behind.
        DynamicLib lib(kProbe.c_str());
        ASSERT_TRUE(lib.Open(kProbe.c_str()));
        EXPECT_EQ(callProbe(lib), 42);
        ASSERT_TRUE(lib.Open(kProbe.c_str()));
        lib.Close();
        EXPECT_FALSE(probeLoaded());

        ASSERT_TRUE(lib.Open(kProbe.c_str()));
        // A failed Open gives up the old handle too, so the object does not go on serving the
        // earlier library.
        EXPECT_FALSE(lib.Open("/nonexistent/libnothing.so"));
        EXPECT_FALSE(lib.Valid());
        EXPECT_FALSE(probeLoaded());
    }
    EXPECT_FALSE(probeLoaded());
}

}  // namespace
