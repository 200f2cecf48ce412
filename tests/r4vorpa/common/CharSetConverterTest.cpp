/*
 * Runs the character-set converter against the real iconv library, first opening and closing
 * descriptors, then making single buffer calls, then converting whole strings. Two tables of cases
 * drive parameterized tests: one pins the outcome of a single call and where its pointers and
 * counts stop, the other shows that the size factor never changes the resulting bytes. Stateful
 * charsets get tests of their own, because their output also depends on the shift state left by
 * earlier calls. Converters are local to a test, so the tests share nothing but the constant byte
 * strings below.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>

#include "common/CharSetConverter.h"

using Common::CharSetConverter;

namespace {

// Used whole as a valid character that Latin-1 lacks, and cut to its first two bytes as a sequence
// that ends too early.
const std::string kEuroUtf8 = "\xe2\x82\xac";
const std::string kUmlautsLatin1 = "\xe4\xf6\xfc";            // äöü
const std::string kUmlautsUtf8 = "\xc3\xa4\xc3\xb6\xc3\xbc";  // äöü
const std::string kNichiUtf8 = "\xe6\x97\xa5";                // 日
// ESC $ B selects the JIS set, two bytes encode the character, and ESC ( B returns to ASCII: 3 + 2
// + 3 = 8 bytes. The last three come from the flush, not from converting the character.
const std::string kNichiIso2022 = "\x1b$BF|\x1b(B";

}  // namespace

TEST(CharSetConverterOpen, UnknownOrNullNameFailsAndLeavesConverterClosed) {
    CharSetConverter converter;
    // This open must succeed first, or the failing open below would have no earlier descriptor to
    // close.
    ASSERT_TRUE(converter.open("UTF8", "UTF32LE"));
    EXPECT_TRUE(converter.isOpen());

    EXPECT_FALSE(converter.open("NO-SUCH-CHARSET", "UTF8"));
    EXPECT_FALSE(converter.isOpen()) << "the earlier descriptor is closed by the failed open";

    // A null name is tried first in the narrow overload, then in the wide one, once as source and
    // once as target. Both calls report false rather than throw.
    EXPECT_FALSE(converter.open(static_cast<const char*>(nullptr), "UTF8"));
    EXPECT_FALSE(converter.open(L"UTF8", static_cast<const wchar_t*>(nullptr)));
    EXPECT_FALSE(converter.isOpen());

    // Failed opens do not spoil the object: it opens again, this time by wide names. UTF32LE
    // matches the four-byte wchar_t of Linux, so wide text can be fed to iconv as it lies in
    // memory.
    EXPECT_TRUE(converter.open(L"UTF32LE", L"UTF8"));
    std::string out;
    converter.convert(std::wstring(L"ok"), out, 1.0);
    EXPECT_EQ(out, "ok");
}

TEST(CharSetConverterOpen, WideNameThatIsNotOneBytePerCharacterThrows) {
    CharSetConverter converter;
    // In the C locale wcstombs cannot narrow U+00E4; a name must not be silently truncated.
    try {
        converter.open(L"UTF\u00e48", L"UTF8");
        FAIL() << "expected SystemException";
    } catch (const CharSetConverter::SystemException& e) {
        // The error number must survive until the handler reads it, and the text must belong to
        // that same number.
        EXPECT_EQ(e.errNo(), EILSEQ);
        EXPECT_STREQ(e.what(), std::strerror(EILSEQ));
    }
}

TEST(CharSetConverterOpen, ClosedConverterReportsAnErrorInsteadOfReachingIconv) {
    // There are two ways to be closed, never opened and left closed by a failed open. The loop
    // holds both to the same behaviour.
    CharSetConverter neverOpened;
    CharSetConverter failedOpen;
    ASSERT_FALSE(failedOpen.open("NO-SUCH-CHARSET", "UTF8"));

    for (CharSetConverter* converter : {&neverOpened, &failedOpen}) {
        const char* in = "abc";
        size_t inLeft = 3;
        char buffer[8];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        std::string narrow;
        std::wstring wide;
        EXPECT_THROW(converter->convert(in, inLeft, out, outLeft), CharSetConverter::Exception);
        // The refusal comes before any input is consumed, so the count is still the full three
        // bytes.
        EXPECT_EQ(inLeft, 3u);
        EXPECT_THROW(converter->flush(out, outLeft), CharSetConverter::Exception);
        EXPECT_THROW(converter->reset(), CharSetConverter::Exception);
        EXPECT_THROW(converter->convert(std::string("abc"), narrow, 1.0),
                     CharSetConverter::Exception);
        // Even empty text is refused, so the check for an open descriptor must come before any
        // shortcut for empty input.
        EXPECT_THROW(converter->convert(std::wstring(), narrow, 1.0), CharSetConverter::Exception);
        // EXPECT_THROW checks only the type; the explicit handler is needed to compare the message
        // as well.
        try {
            converter->convert(std::string("abc"), wide);
            ADD_FAILURE() << "expected an exception";
        } catch (const CharSetConverter::Exception& e) {
            EXPECT_STREQ(e.what(), "character-set converter is not open");
        }
    }
}

TEST(CharSetConverterExceptions, TextsAndHierarchy) {
    const CharSetConverter::MalformedCharacterException malformed;
    const CharSetConverter::UnmappableCharacterException unmappable;
    const CharSetConverter::SystemException system(EBADF);
    // A caller may catch std::runtime_error, the common Exception or one exact kind. Breaking that
    // chain stops the build instead of failing a test at run time.
    static_assert(std::is_base_of<std::runtime_error, CharSetConverter::Exception>::value, "");
    static_assert(std::is_base_of<CharSetConverter::Exception,
                                  CharSetConverter::MalformedCharacterException>::value,
                  "");
    static_assert(std::is_base_of<CharSetConverter::Exception,
                                  CharSetConverter::UnmappableCharacterException>::value,
                  "");
    static_assert(
        std::is_base_of<CharSetConverter::Exception, CharSetConverter::SystemException>::value, "");
    EXPECT_STREQ(malformed.what(), "input bytes are invalid according to the input charset");
    EXPECT_STREQ(unmappable.what(), "character cannot be represented in the output charset");
    EXPECT_STREQ(system.what(), std::strerror(EBADF));
    EXPECT_EQ(system.errNo(), EBADF);
    EXPECT_STREQ(CharSetConverter::Exception("plain").what(), "plain");
}

// One iconv call against real iconv: which exception or result, and where the references stop.
struct LowLevelCase {
    // Becomes part of the gtest test name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* from;
    const char* to;
    std::string input;
    // Size in bytes of the output buffer offered to the single call; a small value provokes
    // OutputFull.
    size_t outputRoom;
    enum Expect { Complete, OutputFull, Malformed, Unmappable } expect;
    // How far the input pointer must have advanced, whether the call returned or threw.
    size_t inputConsumed;
    std::string written;
};

// gtest finds this by argument-dependent lookup and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const LowLevelCase& c, std::ostream* os) { *os << c.name; }

class CharSetConverterLowLevel : public ::testing::TestWithParam<LowLevelCase> {};

// The expected outcome chooses between checking a return value and checking an exception type. The
// position checks after the switch apply to both, since the arguments are references that the call
// updates even when it throws.
TEST_P(CharSetConverterLowLevel, MapsIconvOutcome) {
    const LowLevelCase& c = GetParam();
    CharSetConverter converter;
    ASSERT_TRUE(converter.open(c.from, c.to));
    const char* in = c.input.data();
    size_t inLeft = c.input.size();
    std::string buffer(c.outputRoom, '\0');
    char* out = &buffer[0];
    size_t outLeft = buffer.size();
    // No case expects InputLeft, so a result that was never assigned cannot pass for a success.
    CharSetConverter::ConvertResult result = CharSetConverter::InputLeft;
    switch (c.expect) {
        case LowLevelCase::Complete:
            result = converter.convert(in, inLeft, out, outLeft);
            EXPECT_EQ(result, CharSetConverter::Complete);
            break;
        case LowLevelCase::OutputFull:
            result = converter.convert(in, inLeft, out, outLeft);
            EXPECT_EQ(result, CharSetConverter::OutputFull);
            break;
        case LowLevelCase::Malformed:
            EXPECT_THROW(converter.convert(in, inLeft, out, outLeft),
                         CharSetConverter::MalformedCharacterException);
            break;
        case LowLevelCase::Unmappable:
            EXPECT_THROW(converter.convert(in, inLeft, out, outLeft),
                         CharSetConverter::UnmappableCharacterException);
            break;
    }
    // The input pointer must rest on the first byte not converted, and the remaining count must
    // agree with it, so that a caller can tell where the trouble lies.
    EXPECT_EQ(static_cast<size_t>(in - c.input.data()), c.inputConsumed);
    EXPECT_EQ(inLeft, c.input.size() - c.inputConsumed);
    EXPECT_EQ(std::string(buffer.data(), out), c.written);
    EXPECT_EQ(outLeft, buffer.size() - c.written.size());
}

// iconv reports EILSEQ both for an invalid byte and for a character the target lacks, so both
// cases expect Unmappable; Malformed is the sequence cut off at the end of the input. In
// OutputFull, three bytes of room take the first two-byte umlaut, and the one byte left cannot
// hold the second: 1 byte consumed, 2 written. The InvalidByte literal is split because "\xffc"
// would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    RealIconv, CharSetConverterLowLevel,
    ::testing::Values(LowLevelCase{"Ascii", "UTF8", "ISO-8859-1", "abc", 8, LowLevelCase::Complete,
                                   3, "abc"},
                      LowLevelCase{"TruncatedSequenceAtEnd", "UTF-8", "UTF-16LE", "a\xe2\x82", 8,
                                   LowLevelCase::Malformed, 1, std::string("a\0", 2)},
                      LowLevelCase{"InvalidByte", "UTF-8", "ISO-8859-1",
                                   "ab\xff"
                                   "c",
                                   8, LowLevelCase::Unmappable, 2, "ab"},
                      LowLevelCase{"EuroNotInLatin1", "UTF-8", "ISO-8859-1", "x" + kEuroUtf8, 8,
                                   LowLevelCase::Unmappable, 1, "x"},
                      LowLevelCase{"OutputFull", "ISO-8859-1", "UTF-8", kUmlautsLatin1, 3,
                                   LowLevelCase::OutputFull, 1, "\xc3\xa4"}),
    [](const ::testing::TestParamInfo<LowLevelCase>& info) { return info.param.name; });

TEST(CharSetConverterLowLevel, FlushWritesTheReturnToTheInitialShiftState) {
    CharSetConverter converter;
    ASSERT_TRUE(converter.open("UTF-8", "ISO-2022-JP"));
    const char* in = kNichiUtf8.data();
    size_t inLeft = kNichiUtf8.size();
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    // Complete means only that the input is used up; the output still stands in the JIS set until
    // the flush below.
    ASSERT_EQ(converter.convert(in, inLeft, out, outLeft), CharSetConverter::Complete);

    // The flush without room gets a copy of the pointer and a zero count, so the real position
    // stays intact for the flush that follows. A full flush must not move the pointer.
    char* full = out;
    size_t none = 0;
    EXPECT_EQ(converter.flush(full, none), CharSetConverter::OutputFull);
    EXPECT_EQ(full, out);

    // The escape was not lost by the refused attempt: with room available, it is written now and
    // completes the eight bytes.
    ASSERT_EQ(converter.flush(out, outLeft), CharSetConverter::Complete);
    EXPECT_EQ(std::string(buffer, out), kNichiIso2022);
    EXPECT_EQ(converter.reset(), CharSetConverter::Complete);
}

// Whole-string conversions: the first output size comes from the size factor; whatever it is,
// the result is exactly the converted bytes.
struct GrowthCase {
    const char* name;
    const char* from;
    const char* to;
    std::string input;
    // The first output length is the input length times this factor. FlushGrows, for example, has
    // 4 input bytes at 1.5, giving 6 bytes at first and 12 after doubling, which hold the 9 bytes
    // of the result.
    double sizeFactor;
    std::string expected;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class CharSetConverterGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(CharSetConverterGrowth, EndsWithExactlyTheConvertedBytes) {
    const GrowthCase& c = GetParam();
    CharSetConverter converter;
    ASSERT_TRUE(converter.open(c.from, c.to));
    // The old text is longer than some of the results, so a conversion that appended, or forgot to
    // trim, would show here.
    std::string out = "stale contents are replaced";
    converter.convert(c.input, out, c.sizeFactor);
    EXPECT_EQ(out, c.expected);
    // The descriptor is back in its initial state: the same call gives the same bytes.
    std::string again;
    converter.convert(c.input, again, c.sizeFactor);
    EXPECT_EQ(again, c.expected);
}

// DoublesManyTimes needs 400 bytes from 100 and gets there by 100, 200, 400. A factor of 0.25 on 3
// bytes gives 0.75, cut to 0, and doubling zero would never make progress, so growth needs a
// minimum step. GenerousFactor starts with 3000 bytes and must be trimmed to 3.
INSTANTIATE_TEST_SUITE_P(
    RealIconv, CharSetConverterGrowth,
    ::testing::Values(
        GrowthCase{"Empty", "UTF8", "ISO-8859-1", "", 4.0, ""},
        GrowthCase{"FitsFirstTime", "UTF8", "ISO-8859-1", kUmlautsUtf8, 1.0, kUmlautsLatin1},
        // Output longer than the input: 3 bytes grow to 6 by doubling.
        GrowthCase{"DoublesOnce", "ISO-8859-1", "UTF8", kUmlautsLatin1, 1.0, kUmlautsUtf8},
        GrowthCase{"DoublesManyTimes", "ISO-8859-1", "UTF-32BE", std::string(100, 'z'), 1.0,
                   [] {
                       std::string s;
                       // The explicit length is required: the literal begins with zero bytes, and
                       // the plain constructor would stop at the first and add nothing.
                       for (int i = 0; i < 100; ++i) s += std::string("\0\0\0z", 4);
                       return s;
                   }()},
        // The conversion fills the first output exactly (6 bytes); the flush's escape back to
        // ASCII needs the output doubled once more.
        GrowthCase{"FlushGrows", "UTF-8", "ISO-2022-JP", "a" + kNichiUtf8, 1.5,
                   "a" + kNichiIso2022},
        // Factors that give a first output of length 0 must still finish.
        GrowthCase{"ZeroFactor", "ISO-8859-1", "UTF8", kUmlautsLatin1, 0.0, kUmlautsUtf8},
        GrowthCase{"FactorBelowOnePerLength", "UTF8", "UTF8", "abc", 0.25, "abc"},
        GrowthCase{"NegativeFactor", "UTF8", "UTF8", "abc", -3.0, "abc"},
        GrowthCase{"NaNFactor", "UTF8", "UTF8", "abc", std::nan(""), "abc"},
        GrowthCase{"GenerousFactor", "UTF8", "UTF8", "abc", 1000.0, "abc"}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

// Casting a double beyond the range of size_t is undefined behaviour, so the range check has to
// come before the cast. Infinity and a huge finite product (3 * 1e300) are tried separately.
// Negative and NaN factors are not refused; the growth table covers them.
TEST(CharSetConverterStrings, UnrepresentableFactorIsRefusedNotCast) {
    CharSetConverter converter;
    ASSERT_TRUE(converter.open("UTF8", "UTF8"));
    std::string out;
    EXPECT_THROW(
        converter.convert(std::string("abc"), out, std::numeric_limits<double>::infinity()),
        std::length_error);
    EXPECT_THROW(converter.convert(std::string("abc"), out, 1e300), std::length_error);
}

TEST(CharSetConverterStrings, WideInputAndWideOutput) {
    CharSetConverter toUtf8;
    ASSERT_TRUE(toUtf8.open("UTF32LE", "UTF8"));
    std::string narrow;
    // The four characters take 2 + 3 + 4 + 1 = 10 bytes in UTF-8, more than half of the 16 input
    // bytes, so the first output cannot hold them and must grow.
    toUtf8.convert(std::wstring(L"\u00e4\u20ac\U0001F600x"), narrow, 0.5);
    EXPECT_EQ(narrow, "\xc3\xa4" + kEuroUtf8 +
                          "\xf0\x9f\x98\x80"
                          "x");

    CharSetConverter fromUtf8;
    ASSERT_TRUE(fromUtf8.open("UTF8", "UTF32LE"));
    std::wstring wide = L"stale";
    // The ten bytes must come back as four wide characters; a length counted in bytes instead of
    // characters would leave extra ones at the end.
    fromUtf8.convert(narrow, wide);
    EXPECT_EQ(wide, std::wstring(L"\u00e4\u20ac\U0001F600x"));

    // Four ASCII bytes need 16 bytes of wide output: the first output of 4 characters fits.
    fromUtf8.convert(std::string("abcd"), wide);
    EXPECT_EQ(wide, L"abcd");
    // Empty input must still clear the target, which holds "abcd" from the call before.
    fromUtf8.convert(std::string(), wide);
    EXPECT_EQ(wide, L"");
}

TEST(CharSetConverterStrings, BadInputThrowsByKind) {
    CharSetConverter toLatin1;
    ASSERT_TRUE(toLatin1.open("UTF-8", "ISO-8859-1"));
    std::string out;
    // Two of the euro's three bytes at the end of the text are an incomplete sequence. The next
    // call passes all three, which decode properly but have no Latin-1 counterpart.
    EXPECT_THROW(toLatin1.convert("ab" + kEuroUtf8.substr(0, 2), out, 1.0),
                 CharSetConverter::MalformedCharacterException);
    EXPECT_THROW(toLatin1.convert("ab" + kEuroUtf8, out, 1.0),
                 CharSetConverter::UnmappableCharacterException);
    EXPECT_EQ(out.substr(0, 2), "ab") << "the part converted so far is kept";

    CharSetConverter toWide;
    ASSERT_TRUE(toWide.open("UTF-8", "UTF32LE"));
    std::wstring wide;
    // 0xC3 opens a two-byte sequence whose second byte is absent; the wide overload must report it
    // as the same kind.
    EXPECT_THROW(toWide.convert(std::string("a\xc3"), wide),
                 CharSetConverter::MalformedCharacterException);
}

TEST(CharSetConverterStrings, FailedConversionDoesNotLeakShiftStateIntoTheNext) {
    CharSetConverter converter;
    ASSERT_TRUE(converter.open("UTF-8", "ISO-2022-JP"));
    std::string out;
    // The failure comes after the switch to the JIS set has been written.
    EXPECT_THROW(converter.convert(kNichiUtf8 + "\xff", out, 4.0),
                 CharSetConverter::UnmappableCharacterException);
    // If the descriptor had stayed in the JIS set, iconv would leave out the leading ESC $ B, and
    // the result would be five bytes instead of eight.
    converter.convert(kNichiUtf8, out, 1.0);
    EXPECT_EQ(out, kNichiIso2022) << "the next text must start with its own escape sequence";
}
