/*
 * Converts text between wide and narrow form along two routes: the C library's locale functions,
 * and a UTF-8 codec written out here. The checked UTF-8 readers all leave the validity of a
 * multi-byte sequence to decodeUtf8, so they agree on what is invalid and differ only in how they
 * report it: -1, an exception or a replacement character. utf8ToWideCounted checks nothing and
 * relies on utf8Characters having accepted the same bytes before. Encoding goes through
 * wideToUtf8At, which the string versions wrap. The functions for messages try the locale first
 * and fall back to UTF-8 when it throws.
 */
#include "TextConversion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Vorpa {

std::string w2a(const std::wstring& text) {
    if (text.empty()) return std::string();
    const size_t length = std::wcstombs(nullptr, text.c_str(), 0);
    if (length == static_cast<size_t>(-1)) throw std::runtime_error("wcstombs: conversion failed");
    std::string result(length, '\0');
    // The first call only measured, without the terminator. With length + 1 the second writes its
    // terminator too, which lands on the string's own at result[length].
    if (std::wcstombs(&result[0], text.c_str(), length + 1) != length)
        throw std::runtime_error("wcstombs: conversion failed");
    return result;
}

std::wstring a2w(const std::string& text) {
    if (text.empty()) return std::wstring();
    const size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
    if (length == static_cast<size_t>(-1)) throw std::runtime_error("mbstowcs: conversion failed");
    std::wstring result(length, L'\0');
    // Here length counts wide characters, not bytes; the extra one is again the terminator.
    if (std::mbstowcs(&result[0], text.c_str(), length + 1) != length)
        throw std::runtime_error("mbstowcs: conversion failed");
    return result;
}

namespace {

// Excludes the surrogates 0xD800 to 0xDFFF and everything above 0x10FFFF. A negative wchar_t cast
// to unsigned long becomes a huge value, so it fails here too.
bool isScalarValue(unsigned long c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is invalid.
size_t decodeUtf8(const unsigned char* text, size_t length, size_t i, unsigned long& c) {
    const unsigned char lead = text[i];
    size_t count;
    // The smallest value that needs a sequence of this length, for refusing overlong forms below.
    unsigned long minimum;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        count = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 on cannot begin a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // the text.
    if (i + count > length) return 0;
    for (size_t k = 1; k < count; ++k) {
        if ((text[i + k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82, then
        // 0x20AC, the euro sign.
        c = (c << 6) | (text[i + k] & 0x3F);
    }
    // C0 80 would decode to 0, below the minimum 0x80 for two bytes, and is refused. After any
    // refusal c may hold a partial value, so callers must look at the returned length first.
    if (c < minimum || !isScalarValue(c)) return 0;
    return count;
}

// Whether the eight bytes from `bytes` on are all ASCII: runs of ASCII, nearly all text,
// take no decoding, eight bytes at a time.
inline bool asciiWord(const unsigned char* bytes) {
    std::uint64_t word;
    // memcpy because the bytes may start at any address, where reading a uint64_t through a cast
    // pointer could be misaligned.
    std::memcpy(&word, bytes, 8);
    return (word & 0x8080808080808080u) == 0;
}

}  // namespace

long utf8ToWideAt(const char* text, size_t length, wchar_t* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    wchar_t* next = out;
    for (size_t i = 0; i < length;) {
        // Runs of ASCII, nearly all text, take no decoding, and go eight bytes at a time, which
        // the compiler widens with a few vector instructions: a write of long texts spent a
        // tenth of its time here a byte at a time.
        constexpr size_t Run = 8;
        // i never passes length, since decodeUtf8 accepts only sequences that end within the text,
        // so the unsigned subtraction cannot wrap.
        while (length - i >= Run) {
            if (!asciiWord(bytes + i)) break;
            for (size_t k = 0; k < Run; ++k) next[k] = static_cast<wchar_t>(bytes[i + k]);
            next += Run;
            i += Run;
        }
        // The runs may have used up the text; bytes[i] would then lie past its end.
        if (i == length) break;
        if (bytes[i] < 0x80) {
            *next++ = static_cast<wchar_t>(bytes[i++]);
            continue;
        }
        unsigned long c = 0;
        const size_t used = decodeUtf8(bytes, length, i, c);
        // The characters before the invalid sequence have already been written to out.
        if (used == 0) return -1;
        *next++ = static_cast<wchar_t>(c);
        i += used;
    }
    return static_cast<long>(next - out);
}

// Walks the text in the same steps as utf8ToWideAt but only counts. The two must keep accepting
// the same sequences, because the count returned here tells utf8ToWideCounted how far to read and
// write.
long utf8Characters(const char* text, size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t characters = 0;
    for (size_t i = 0; i < length;) {
        constexpr size_t Run = 8;
        while (length - i >= Run) {
            if (!asciiWord(bytes + i)) break;
            characters += Run;
            i += Run;
        }
        if (i == length) break;
        if (bytes[i] < 0x80) {
            ++characters;
            ++i;
            continue;
        }
        unsigned long c = 0;
        const size_t used = decodeUtf8(bytes, length, i, c);
        if (used == 0) return -1;
        ++characters;
        i += used;
    }
    return static_cast<long>(characters);
}

void utf8ToWideCounted(const char* text, size_t characters, wchar_t* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    wchar_t* next = out;
    wchar_t* const end = out + characters;
    size_t i = 0;
    // The loop ends by characters written, not bytes read: no byte length is passed in, so a count
    // larger than the text holds would read beyond it.
    while (next != end) {
        // Every character takes a byte at least: eight characters to go are eight bytes.
        constexpr size_t Run = 8;
        while (static_cast<size_t>(end - next) >= Run) {
            if (!asciiWord(bytes + i)) break;
            for (size_t k = 0; k < Run; ++k) next[k] = static_cast<wchar_t>(bytes[i + k]);
            next += Run;
            i += Run;
        }
        if (next == end) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *next++ = static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        const size_t count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        unsigned long c = lead & (0x7Fu >> count);
        for (size_t k = 1; k < count; ++k) c = (c << 6) | (bytes[i + k] & 0x3Fu);
        *next++ = static_cast<wchar_t>(c);
        i += count;
    }
}

namespace {

void decodeInto(const char* text, size_t length, bool lenient, std::wstring& result) {
    result.clear();
    // Enough for either mode: each character pushed uses up at least one byte.
    result.reserve(length);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        unsigned long c = 0;
        const size_t used = decodeUtf8(bytes, length, i, c);
        if (used == 0) {
            if (!lenient) throw std::runtime_error("invalid UTF-8 text");
            result.push_back(static_cast<wchar_t>(0xFFFD));
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacement characters and then "A".
            ++i;
            continue;
        }
        result.push_back(static_cast<wchar_t>(c));
        i += used;
    }
}

std::wstring decode(const char* text, size_t length, bool lenient) {
    std::wstring result;
    decodeInto(text, length, lenient, result);
    return result;
}

}  // namespace

void wideToUtf8Into(const wchar_t* text, size_t length, std::string& result) {
    result.clear();
    appendWideAsUtf8(text, length, result);
}

void appendWideAsUtf8(const wchar_t* text, size_t length, std::string& result) {
    const size_t start = result.size();
    // Four bytes a character is the most UTF-8 needs; the string is cut to the bytes really
    // written afterwards.
    result.resize(start + 4 * length);
    try {
        result.resize(start + wideToUtf8At(text, length, &result[start]));
    } catch (const std::runtime_error&) {
        // Drops the partly written bytes, so a failed append leaves the caller's string with its
        // earlier content.
        result.resize(start);
        throw;
    }
}

namespace {

// Copies Run characters at text to out when all are ASCII, which the compiler turns into a
// few vector instructions.
template <size_t Run>
bool asciiRun(const wchar_t* text, char* out) {
    unsigned long any = 0;
    // One character of 0x80 or more leaves a high bit set in the union, so a single comparison
    // tests the whole run, before anything is written to out.
    for (size_t k = 0; k < Run; ++k) any |= static_cast<unsigned long>(text[k]);
    if (any >= 0x80) return false;
    for (size_t k = 0; k < Run; ++k) out[k] = static_cast<char>(text[k]);
    return true;
}

}  // namespace

size_t wideToUtf8At(const wchar_t* text, size_t length, char* out) {
    char* next = out;
    for (size_t i = 0; i < length; ++i) {
        // Runs of ASCII, nearly all text, go sixteen characters at a time, and a short text's
        // (a label's, a code's) eight or four at a time: a third less time converting the
        // texts a write of 10^6 strings of 10 characters replaces.
        while (length - i >= 16 && asciiRun<16>(text + i, next)) {
            next += 16;
            i += 16;
        }
        // A run that fails moves nothing forward, and the shorter ones or the single step take
        // over. Thirty ASCII characters go as 16, 8 and 4, then two singly.
        if (length - i >= 8 && asciiRun<8>(text + i, next)) {
            next += 8;
            i += 8;
        }
        if (length - i >= 4 && asciiRun<4>(text + i, next)) {
            next += 4;
            i += 4;
        }
        if (i == length) break;
        const unsigned long c = static_cast<unsigned long>(text[i]);
        if (c < 0x80) {
            *next++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *next++ = static_cast<char>(0xC0 | (c >> 6));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!isScalarValue(c)) {
            // Tested ahead of the three-byte case, whose range would otherwise take in the
            // surrogates.
            throw std::runtime_error("text holds a character outside Unicode");
        } else if (c < 0x10000) {
            *next++ = static_cast<char>(0xE0 | (c >> 12));
            *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *next++ = static_cast<char>(0xF0 | (c >> 18));
            *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<size_t>(next - out);
}

std::string wideToUtf8(const wchar_t* text, size_t length) {
    std::string result;
    wideToUtf8Into(text, length, result);
    return result;
}

std::string wideToUtf8(const std::wstring& text) { return wideToUtf8(text.data(), text.size()); }

std::wstring utf8ToWide(const char* text, size_t length) { return decode(text, length, false); }

void utf8ToWideInto(const char* text, size_t length, std::wstring& result) {
    decodeInto(text, length, false, result);
}

std::string toNarrowText(const std::wstring& text) {
    try {
        return w2a(text);
    } catch (const std::runtime_error&) {
        try {
            return wideToUtf8(text);
        } catch (const std::runtime_error&) {
            // Not even Unicode: keep what can be shown rather than lose the whole message.
            std::string shown;
            // The last resort gives one byte per wide character, with a null shown as "?" too, and
            // has no conversion that could fail.
            for (wchar_t c : text) shown.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
            return shown;
        }
    }
}

std::string messageText(const std::string& text) {
    if (text.size() <= MessageTextBytes) return text;
    // text[cut] is the first byte left out. While it is a continuation byte, the cut would split a
    // character and moves back: with a three-byte character at bytes 79 to 81, cut goes from 80 to
    // 79 and the character is dropped whole.
    size_t cut = MessageTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::wstring a2wLenient(const std::string& text) {
    try {
        return a2w(text);
    } catch (const std::runtime_error&) {
        return decode(text.data(), text.size(), true);
    }
}

}  // namespace Vorpa
