/*
 * Checks an editable map of environment variables: changing entries, flattening them to
 * "NAME=value" strings and loading them from the process. Most tests compare the flattened list,
 * which shows content and order at once. Loading is tested with real variables and with a
 * substitute environment block, because setenv cannot create malformed entries.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/EnvMap.h"
#include "support/ScopedEnv.h"

extern char** environ;

using Common::EnvMap;
using testsupport::ScopedEnv;

namespace {

std::vector<std::string> flatten(const EnvMap& map) {
    std::vector<std::string> out;
    map.asEnvVarVector(out);
    return out;
}

// Points `environ` at a fixed block for the life of the object.
class ScopedEnviron {
  public:
    explicit ScopedEnviron(std::vector<const char*> entries)
        : m_Saved(environ), m_Entries(std::move(entries)) {
        // The block must end with a null pointer. It is appended before data() is taken, because
        // push_back may move the storage and leave environ dangling.
        m_Entries.push_back(nullptr);
        environ = const_cast<char**>(m_Entries.data());
    }
    ~ScopedEnviron() { environ = m_Saved; }
    // A copy would put the saved pointer back a second time, possibly while another block is meant
    // to be in force.
    ScopedEnviron(const ScopedEnviron&) = delete;
    ScopedEnviron& operator=(const ScopedEnviron&) = delete;

  private:
    char** m_Saved;
    std::vector<const char*> m_Entries;
};

}  // namespace

TEST(EnvMap, EditingOperations) {
    EnvMap map(false);
    EXPECT_TRUE(flatten(map).empty());
    EXPECT_EQ(map.get("A"), nullptr);

    map.set("B", "2");
    map.set("A", "1");
    map.append("PATH", ":/opt/bin");  // absent: inserted as given
    map.append("PATH", ":/usr/bin");
    map.prepend("LD", "/lib");
    map.prepend("LD", "/x:");
    map.set("B", "two");
    // A null value is stored as an empty string, so the variable exists, unlike a removed one, for
    // which get returns null.
    map.set("EMPTY", nullptr);
    EXPECT_STREQ(map.get("PATH"), ":/opt/bin:/usr/bin");
    EXPECT_STREQ(map.get("LD"), "/x:/lib");
    EXPECT_STREQ(map.get("EMPTY"), "");
    EXPECT_EQ(map.get(nullptr), nullptr);

    // The vector starts with an entry to show that flattening appends and does not clear.
    std::vector<std::string> out = {"KEPT=first"};
    map.asEnvVarVector(out);
    EXPECT_EQ(out, (std::vector<std::string>{"KEPT=first", "A=1", "B=two", "EMPTY=", "LD=/x:/lib",
                                             "PATH=:/opt/bin:/usr/bin"}));

    map.remove("B");
    // Removing an absent or null name does nothing.
    map.remove("NOT-THERE");
    map.remove(nullptr);
    EXPECT_EQ(map.get("B"), nullptr);
    map.clear();
    EXPECT_TRUE(flatten(map).empty());
}

// In ASCII the capitals come before "_" and "_" before the small letters; a locale-aware
// comparison could put "b" next to "B".
TEST(EnvMap, OrderIsByteWise) {
    EnvMap map(false);
    map.set("b", "3");
    map.set("B", "2");
    map.set("A", "1");
    map.set("_", "4");
    EXPECT_EQ(flatten(map), (std::vector<std::string>{"A=1", "B=2", "_=4", "b=3"}));
}

TEST(EnvMap, NamesThatWouldChangeMeaningWhenFlattenedAreRefused) {
    EnvMap map(false);
    // Flattened, this would be "A=B=c", which reads back as the variable A with the value "B=c".
    EXPECT_THROW(map.set("A=B", "c"), std::invalid_argument);
    EXPECT_THROW(map.append("", "c"), std::invalid_argument);
    EXPECT_THROW(map.prepend(nullptr, "c"), std::invalid_argument);
    EXPECT_TRUE(flatten(map).empty());
}

TEST(EnvMap, LoadsTheProcessEnvironment) {
    ScopedEnv var("VORPA_ENVMAP_TEST");
    var.set("a=b=c");  // split at the first "="
    EnvMap map(true);
    EXPECT_STREQ(map.get("VORPA_ENVMAP_TEST"), "a=b=c");
    EXPECT_STREQ(map.get("PATH"), std::getenv("PATH"));

    // The variable vanishes from the process but not from the map: reload overwrites and adds, and
    // never removes.
    var.unset();
    ScopedEnv other("VORPA_ENVMAP_OTHER");
    other.set("new");
    map.set("PATH", "changed");
    map.reload();
    EXPECT_STREQ(map.get("VORPA_ENVMAP_OTHER"), "new");
    EXPECT_STREQ(map.get("PATH"), std::getenv("PATH")) << "reload replaces values";
    EXPECT_STREQ(map.get("VORPA_ENVMAP_TEST"), "a=b=c") << "reload keeps vanished variables";
}

TEST(EnvMap, MalformedEnvironmentEntriesAreSkipped) {
    // Entries without "=" or without a name are dropped. Of the two values for A the later wins,
    // and "C==x" splits at its first "=" into C and "=x".
    ScopedEnviron block({"NOEQUALS", "=nameless", "A=1", "B=", "A=2", "C==x"});
    EnvMap map(true);
    EXPECT_EQ(flatten(map), (std::vector<std::string>{"A=2", "B=", "C==x"}));
    EXPECT_EQ(map.get("NOEQUALS"), nullptr);
}
