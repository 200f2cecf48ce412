/*
 * Checks the built-in table of charset names and the walk that reports them through a narrow or a
 * wide callback. Collecting callbacks store what they are given, and the tests compare it with a
 * copy of the table, either whole or filtered by validCharSet. Because the filter and the expected
 * list rest on the same predicate, separate checks confirm that the predicate accepts well-known
 * names and much of the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/CharSetConverter.h"
#include "common/CharSetEnumerator.h"

namespace {

// Stores each reported name as a string of its own, so the comparison does not depend on how long
// the reported pointer stays valid.
struct CollectA : Common::ICharSetEnumeratorCallbackA {
    std::vector<std::string> names;
    bool onCharSet(const char* name) override {
        names.emplace_back(name);
        return false;  // ignored: the walk goes on
    }
};

struct CollectW : Common::ICharSetEnumeratorCallbackW {
    std::vector<std::wstring> names;
    bool onCharSet(const wchar_t* name) override {
        names.emplace_back(name);
        return false;
    }
};

// The table is a bare array with a separate count, so the count sets the end of the range.
std::vector<std::string> catalogue() {
    return std::vector<std::string>(Common::g_szIconvCharSetNames,
                                    Common::g_szIconvCharSetNames + Common::g_nIconvCharSetNames);
}

}  // namespace

TEST(CharSetCatalogue, HoldsThisCLibrarysListingOnceEach) {
    const std::vector<std::string> names = catalogue();
    ASSERT_EQ(names.size(), 1180u) << "the listing of the C library the table was generated from";
    EXPECT_EQ(names.front(), "437");
    EXPECT_EQ(names[1], "500");
    EXPECT_EQ(names.back(), "YU");
    // A set drops duplicates, so the sizes agree only if no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        // In a name given to iconv, glibc treats "//" as the start of a suffix, so the table must
        // hold bare names.
        EXPECT_EQ(name.find("//"), std::string::npos) << name;
    }
}

TEST(CharSetCatalogue, FlagsZeroReportsEveryNameInOrderEvenIfTheCallbackSaysStop) {
    CollectA a;
    Common::enumerateCharSets(&a, Common::EnumerateAllCharSets);
    EXPECT_EQ(a.names, catalogue());

    CollectW w;
    Common::enumerateCharSets(&w, Common::EnumerateAllCharSets);
    // An assertion that ends the test here, since the loop indexes both lists by the same
    // position.
    ASSERT_EQ(w.names.size(), a.names.size());
    for (size_t i = 0; i < a.names.size(); ++i)
        EXPECT_EQ(w.names[i], std::wstring(a.names[i].begin(), a.names[i].end()));
}

TEST(CharSetCatalogue, ValidOnlyReportsTheOpenableNamesInCatalogueOrder) {
    CollectA valid;
    Common::enumerateCharSets(&valid, Common::EnumerateValidCharSets);
    std::vector<std::string> expected;
    for (const std::string& name : catalogue())
        if (Common::validCharSet(name.c_str())) expected.push_back(name);
    EXPECT_EQ(valid.names, expected);
    // The names the adapter opens are among them.
    for (const char* needed : {"UTF8", "UTF-8", "UTF32LE", "ISO-8859-1"})
        EXPECT_NE(std::find(valid.names.begin(), valid.names.end(), needed), valid.names.end())
            << needed;
    // Most of this C library's listing opens; an empty result would mean validCharSet is broken.
    EXPECT_GT(valid.names.size(), catalogue().size() / 2);

    CollectW validW;
    // Passes 7 as the flags and expects as many names as the valid-only walk reports.
    Common::enumerateCharSets(&validW, static_cast<Common::EnumeratorFlags>(7));
    EXPECT_EQ(validW.names.size(), expected.size());
}

TEST(CharSetCatalogue, ValidCharSet) {
    EXPECT_TRUE(Common::validCharSet("UTF-8"));
    EXPECT_TRUE(Common::validCharSet("ISO-8859-15"));
    EXPECT_FALSE(Common::validCharSet("NO-SUCH-CHARSET"));
    EXPECT_FALSE(Common::validCharSet(nullptr));
}

// The casts pick the narrow or wide overload, as a bare nullptr would fit both. There is nothing
// to compare: the test passes if both calls return.
TEST(CharSetCatalogue, NullCallbackIsIgnored) {
    Common::enumerateCharSets(static_cast<Common::ICharSetEnumeratorCallbackA*>(nullptr),
                              Common::EnumerateAllCharSets);
    Common::enumerateCharSets(static_cast<Common::ICharSetEnumeratorCallbackW*>(nullptr),
                              Common::EnumerateValidCharSets);
}
