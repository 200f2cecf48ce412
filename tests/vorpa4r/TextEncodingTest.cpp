// Wide text to UTF-8 as a read hands texts to R, and back as a write takes them: runs of ASCII
// go a block at a time, so every kind of character must come out right wherever it falls
// against those blocks, and a text block that grows into huge pages must keep every byte
// appended before.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "GrowingBytes.h"
#include "TextConversion.h"

namespace {

std::string encoded(const std::wstring& text) {
    std::string out(4 * text.size(), '\0');
    out.resize(Vorpa::wideToUtf8At(text.data(), text.size(), &out[0]));
    return out;
}

// As a write decodes the UTF-8 R holds.
std::wstring decoded(const std::string& text) {
    std::vector<wchar_t> out(text.size() + 1);
    const long length = Vorpa::utf8ToWideAt(text.data(), text.size(), out.data());
    if (length < 0) throw std::runtime_error("not UTF-8");
    return std::wstring(out.data(), static_cast<size_t>(length));
}

// As a write decodes a value's text: checked and counted when met, decoded on its way to the
// engine. It must agree with the decoding at once in what it takes and what it makes.
std::wstring decodedLater(const std::string& text) {
    const long length = Vorpa::utf8Characters(text.data(), text.size());
    if (length < 0) throw std::runtime_error("not UTF-8");
    std::vector<wchar_t> out(static_cast<size_t>(length) + 1);
    Vorpa::utf8ToWideCounted(text.data(), static_cast<size_t>(length), out.data());
    return std::wstring(out.data(), static_cast<size_t>(length));
}

TEST(TextEncoding, EveryCharacterWidthAtEveryPlaceAgainstTheAsciiRuns) {
    const std::vector<std::pair<wchar_t, std::string>> characters = {
        {L'a', "a"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1D11E, "\xF0\x9D\x84\x9E"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const auto& [character, utf8] : characters)
        for (size_t before = 0; before <= 40; ++before)
            for (size_t after : {0, 1, 7, 8, 9, 15, 16, 17, 33}) {
                const std::wstring text =
                    std::wstring(before, L'x') + character + std::wstring(after, L'y');
                EXPECT_EQ(encoded(text), std::string(before, 'x') + utf8 + std::string(after, 'y'))
                    << "U+" << std::hex << static_cast<unsigned long>(character) << " after "
                    << std::dec << before;
                EXPECT_EQ(decoded(encoded(text)), text);
                EXPECT_EQ(decodedLater(encoded(text)), text);
            }
}

TEST(TextEncoding, InvalidUtf8IsRefusedWhereverItStandsAgainstTheAsciiRuns) {
    for (const std::string bad :
         {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        for (size_t before : {0, 7, 8, 9, 15, 16, 17})
            for (size_t after : {0, 1, 8}) {
                const std::string text = std::string(before, 'x') + bad + std::string(after, 'y');
                std::vector<wchar_t> out(text.size() + 1);
                EXPECT_EQ(Vorpa::utf8ToWideAt(text.data(), text.size(), out.data()), -1)
                    << "invalid bytes after " << before;
                EXPECT_EQ(Vorpa::utf8Characters(text.data(), text.size()), -1)
                    << "invalid bytes after " << before;
            }
}

TEST(TextEncoding, CharactersOutsideUnicodeAreRefusedWhereverTheyStand) {
    for (const wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                              static_cast<wchar_t>(0x110000)})
        for (size_t before : {0, 3, 4, 7, 8, 11, 12, 15, 16, 31, 40}) {
            const std::wstring text = std::wstring(before, L'x') + bad + L"tail";
            std::string out(4 * text.size(), '\0');
            EXPECT_THROW(Vorpa::wideToUtf8At(text.data(), text.size(), &out[0]),
                         std::runtime_error);
            std::string appended = "kept";
            EXPECT_THROW(Vorpa::appendWideAsUtf8(text.data(), text.size(), appended),
                         std::runtime_error);
            EXPECT_EQ(appended, "kept");
        }
}

TEST(GrowingBytes, KeepsEveryByteAsItGrowsIntoLargeBlocks) {
    Vorpa::GrowingBytes bytes;
    bytes.reserve(100);
    std::string expected;
    // Pieces of several sizes, past the size from which blocks come in huge pages.
    for (size_t piece = 0; expected.size() < 3 * Vorpa::LargeBlockBytes; ++piece) {
        const size_t length = (piece * 7919) % 70000;
        char* room = bytes.room(length + 8);
        for (size_t i = 0; i < length; ++i) room[i] = static_cast<char>('a' + (piece + i) % 26);
        bytes.append(length);
        for (size_t i = 0; i < length; ++i)
            expected.push_back(static_cast<char>('a' + (piece + i) % 26));
        ASSERT_EQ(bytes.size(), expected.size());
    }
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
}

}  // namespace
