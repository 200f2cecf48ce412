// The factory finds the engine library by file name and hands out the class that matches it.
// Cases that depend on the library search path run in processes that ctest starts with the
// path set up (VORPAIFC_DISCOVERY names the set-up); run any other way they skip.
#include <cstring>

#include "TestSupport.h"
#include "vorpaifc/iVorpaA_CCP_313asc.h"
#include "vorpaifc/iVorpaA_CCP_314.h"
#include "vorpaifc/iVorpaA_UTF8_313asc.h"
#include "vorpaifc/iVorpaA_UTF8_314.h"
#include "vorpaifc/iVorpaFactory.h"
#include "vorpaifc/iVorpaW_uni_313asc.h"
#include "vorpaifc/iVorpaW_uni_314.h"

namespace vorpaifc_test {
namespace {

using namespace vorpaifc_2_11;

const std::string kFakes = FAKES_DIR;

bool SetUpFor(const char* name) {
    const char* setUp = std::getenv("VORPAIFC_DISCOVERY");
    return setUp != nullptr && std::strcmp(setUp, name) == 0;
}

TEST(Discovery, LibVorpa3OnTheSearchPathGivesThe314Classes) {
    if (!SetUpFor("314")) GTEST_SKIP() << "needs both fake libraries on the search path";
    iVorpaFactory factory;
    std::string path;
    // Both names are reachable; the newer one wins.
    EXPECT_EQ(factory.FindLibVorpaInCurrentModules(path), kVorpa314);
    EXPECT_EQ(path, "libvorpa3.so");

    iVorpaT<wchar_t>* wide = factory.GetUnicodeInterface(true, nullptr);
    ASSERT_NE(dynamic_cast<iVorpaW_uni_314*>(wide), nullptr);
    EXPECT_EQ(factory.GetUnicodeInterface(false, "/nowhere"), wide);
    FakeEngine engine(kFake314);
    EXPECT_EQ(wide->ErrorRaise(1, L"message", L"R_executeScript"), 1);
    EXPECT_EQ(engine.last().function, "VorpaErrorRaiseW");

    // Each encoding gets an object of its own.
    iVorpaT<char>* utf8 = factory.GetUTF8Interface(true, nullptr);
    iVorpaT<char>* ccp = factory.GetCCPInterface(true, nullptr);
    EXPECT_NE(dynamic_cast<iVorpaA_UTF8_314*>(utf8), nullptr);
    EXPECT_NE(dynamic_cast<iVorpaA_CCP_314*>(ccp), nullptr);
    EXPECT_NE(static_cast<void*>(utf8), static_cast<void*>(ccp));

    // Without searching the loaded modules the bare names are tried all the same.
    iVorpaFactory bare;
    EXPECT_NE(dynamic_cast<iVorpaW_uni_314*>(bare.GetUnicodeInterface(false, nullptr)), nullptr);

    // The process-wide factory and its shorthands.
    EXPECT_EQ(iVorpaFactory::Singleton(), iVorpaFactory::Singleton());
    iVorpaT<wchar_t>* shared = getUnicodeInterface(true, nullptr);
    EXPECT_NE(dynamic_cast<iVorpaW_uni_314*>(shared), nullptr);
    EXPECT_EQ(iVorpaFactory::Singleton()->GetUnicodeInterface(true, nullptr), shared);
    EXPECT_EQ(getUTF8Interface(true, nullptr),
              iVorpaFactory::Singleton()->GetUTF8Interface(true, nullptr));
    EXPECT_EQ(getCCPInterface(true, nullptr),
              iVorpaFactory::Singleton()->GetCCPInterface(true, nullptr));

    // A directory is searched alone, even when the bare names would be found.
    iVorpaFactory directory;
    EXPECT_EQ(directory.GetUnicodeInterface(false, (kFakes + "/empty").c_str()), nullptr);
    EXPECT_EQ(directory.FindLibVorpaViaTrialAndError((kFakes + "/empty").c_str(), path),
              kNoVorpaLibrary);
    EXPECT_EQ(path, kFakes + "/empty/libvorpa.so");
}

TEST(Discovery, OnlyLibVorpaGivesThe313NarrowClasses) {
    if (!SetUpFor("313asc")) GTEST_SKIP() << "needs only libvorpa.so on the search path";
    iVorpaFactory factory;
    std::string path;
    EXPECT_EQ(factory.GetVorpaDllPath(true, nullptr, path), kVorpa313asc);
    EXPECT_EQ(path, "libvorpa.so");
    EXPECT_NE(dynamic_cast<iVorpaW_uni_313asc*>(factory.GetUnicodeInterface(true, nullptr)),
              nullptr);
    EXPECT_NE(dynamic_cast<iVorpaA_UTF8_313asc*>(factory.GetUTF8Interface(true, nullptr)), nullptr);
    EXPECT_NE(dynamic_cast<iVorpaA_CCP_313asc*>(factory.GetCCPInterface(true, nullptr)), nullptr);
    EXPECT_EQ(factory.GetUnicodeInterface(true, nullptr)->VorpaIsUnicode(), 0);
}

TEST(Discovery, NothingFoundIsNotRememberedAndALaterLoadIsFound) {
    if (!SetUpFor("none")) GTEST_SKIP() << "needs a search path without engine libraries";
    iVorpaFactory factory;
    EXPECT_EQ(factory.GetUnicodeInterface(true, nullptr), nullptr);
    EXPECT_EQ(factory.GetUTF8Interface(false, nullptr), nullptr);
    std::string path = "leftover";
    EXPECT_EQ(factory.FindLibVorpaInCurrentModules(path), kNoVorpaLibrary);
    EXPECT_EQ(path, "");
    EXPECT_EQ(factory.FindLibVorpaViaTrialAndError(nullptr, path), kNoVorpaLibrary);
    EXPECT_EQ(path, "libvorpa.so");  // the last name tried

    // Loaded by its full path, as a host would, the library now answers to its bare name.
    LoadedLibrary host(kFake314, RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(dynamic_cast<iVorpaW_uni_314*>(factory.GetUnicodeInterface(true, nullptr)), nullptr);
}

TEST(Discovery, AGivenDirectoryIsSearchedByFullPath) {
    iVorpaFactory factory;
    std::string path;
    const std::string v313 = kFakes + "/v313asc";
    const std::string v314 = kFakes + "/v314";
    EXPECT_EQ(factory.FindLibVorpaViaTrialAndError(v313.c_str(), path), kVorpa313asc);
    EXPECT_EQ(path, v313 + "/libvorpa.so");
    EXPECT_EQ(factory.FindLibVorpaViaTrialAndError(v314.c_str(), path), kVorpa314);
    EXPECT_EQ(path, v314 + "/libvorpa3.so");

    EXPECT_NE(dynamic_cast<iVorpaW_uni_313asc*>(factory.GetUnicodeInterface(false, v313.c_str())),
              nullptr);
    EXPECT_NE(dynamic_cast<iVorpaA_UTF8_314*>(factory.GetUTF8Interface(false, v314.c_str())),
              nullptr);
    FakeEngine engine(kFake313asc);
    factory.GetUnicodeInterface(false, nullptr)->ErrorRaise(1, L"m", L"l");
    EXPECT_EQ(engine.last().function, "VorpaErrorRaise");
}

}  // namespace
}  // namespace vorpaifc_test
