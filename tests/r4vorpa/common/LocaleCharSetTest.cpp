/*
 * Checks how the charset of the current locale is found: by parsing a locale name, and by choosing
 * between the active locale, the LANG variable and the C library's own answer. The locale and LANG
 * belong to the whole process, so tests that change them do so through scoped helpers declared
 * first. The expected names are those glibc reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/CharSetConverter.h"
#include "support/ScopedEnv.h"
#include "support/ScopedLocale.h"

using Common::CharSetConverter;
using testsupport::ScopedEnv;
using testsupport::ScopedLocale;

struct LocaleNameCase {
    const char* localeName;
    bool found;
    const char* charset;  // what `charset` holds afterwards ("unchanged" when not found)
};

// The charset is the text after the "." up to an "@" modifier. An empty charset counts as not
// found, and so do names without a "." and null.
TEST(LocaleCharSet, LocaleNameParser) {
    const LocaleNameCase cases[] = {
        {"de_DE.ISO-8859-15@euro", true, "ISO-8859-15"},
        {"en_US.UTF-8", true, "UTF-8"},
        {"C.UTF-8", true, "UTF-8"},
        // A trailing "@" has no modifier to drop.
        {"en_US.UTF-8@", true, "UTF-8@"},
        {"C", false, "unchanged"},
        {"POSIX", false, "unchanged"},
        {"en_US.", false, "unchanged"},
        {"en_US@euro", false, "unchanged"},
        // No codeset between "." and "@": nothing found rather than an empty name.
        {"en_US.@euro", false, "unchanged"},
        {"", false, "unchanged"},
        {nullptr, false, "unchanged"},
    };
    for (const LocaleNameCase& c : cases) {
        // The marker text shows that a failed parse leaves the caller's string alone.
        std::string charset = "unchanged";
        EXPECT_EQ(CharSetConverter::getCharSetFromLocaleName(c.localeName, charset), c.found)
            << (c.localeName ? c.localeName : "(null)");
        EXPECT_EQ(charset, c.charset) << (c.localeName ? c.localeName : "(null)");
    }
}

TEST(LocaleCharSet, CLocaleWithLangUnsetGivesTheCodesetOfTheCLocale) {
    ScopedLocale locale;
    ScopedEnv lang("LANG");
    ASSERT_TRUE(locale.set("C"));
    lang.unset();
    std::string charset;
    EXPECT_TRUE(CharSetConverter::getCurrentLocaleCharSet(charset));
    // This is glibc's name for ASCII, its codeset for the C locale.
    EXPECT_EQ(charset, "ANSI_X3.4-1968");
}

// In the C locale, LANG is consulted through the same name rules, so "en_US.UTF-8@" keeps its
// trailing "@" here as well.
TEST(LocaleCharSet, CLocaleFallsBackToLang) {
    ScopedLocale locale;
    ScopedEnv lang("LANG");
    ASSERT_TRUE(locale.set("C"));
    const struct {
        const char* lang;
        const char* charset;
    } cases[] = {
        {"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
        {"en_US.UTF-8@", "UTF-8@"},
        // LANG without a codeset: the C library's answer for the current locale.
        {"en_US", "ANSI_X3.4-1968"},
    };
    for (const auto& c : cases) {
        // Changing LANG does not change the active locale until setlocale is called again, so the
        // C locale stays in force for all the cases.
        lang.set(c.lang);
        std::string charset;
        EXPECT_TRUE(CharSetConverter::getCurrentLocaleCharSet(charset));
        EXPECT_EQ(charset, c.charset) << "LANG=" << c.lang;
    }
}

TEST(LocaleCharSet, LocaleWithCodesetWinsOverLang) {
    ScopedLocale locale;
    ScopedEnv lang("LANG");
    ASSERT_TRUE(locale.set("C.UTF-8")) << "Debian always ships C.UTF-8";
    // LANG names a different charset on purpose, so an answer taken from the wrong source would be
    // noticed.
    lang.set("de_DE.ISO-8859-15@euro");
    std::string charset;
    EXPECT_TRUE(CharSetConverter::getCurrentLocaleCharSet(charset));
    EXPECT_EQ(charset, "UTF-8");

    // The detected name opens a converter, as the adapter relies on.
    CharSetConverter converter;
    EXPECT_TRUE(converter.open(charset.c_str(), "UTF32LE"));
}
