/*
 * Converts wide strings to and from UTF-8, maps integer labels to element numbers and back, and
 * hands text to callers' buffers. The two UTF-8 directions treat bad input differently: writing
 * puts a substitute character in its place, reading throws. A label is first parsed to its value
 * and then shifted to an element number, which is where its range is checked.
 */
#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "EngineError.h"

namespace vorpasim {

std::string toUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<unsigned long>(static_cast<unsigned int>(wc));
        // Surrogates and values beyond U+10FFFF have no UTF-8 form; each becomes U+FFFD, so the
        // output is well-formed for any input.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto fail = [] { throw EngineError(ErrorCode::BadArgument, L"text is not valid UTF-8"); };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        unsigned long c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            fail();
        }
        // i + extra is the sequence's last byte, so a text cut off inside a character is refused
        // before the loop reads past its end.
        if (i + extra >= text.size()) fail();
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) fail();
            c = (c << 6) | (next & 0x3F);
        }
        // The least value that needs each count of extra bytes: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        static const unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fail();
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

std::optional<int> integerValueToElement(long long value) {
    // The sum is a long long, so it can pass INT_MAX and be refused: 1073741825 gives 2147483647,
    // the last one accepted.
    const long long element = value + kIntegerElementOffset;
    if (element < 1 || element > INT_MAX) return std::nullopt;
    return static_cast<int>(element);
}

std::optional<long long> integerLabelValue(const std::wstring& label) {
    size_t pos = 0;
    if (pos < label.size() && label[pos] == L'-') ++pos;
    if (pos == label.size()) return std::nullopt;
    // Saturates far beyond every element number, so that a long number stays out of range.
    constexpr long long kFar = 1LL << 40;
    long long value = 0;
    for (; pos < label.size(); ++pos) {
        if (label[pos] < L'0' || label[pos] > L'9') return std::nullopt;
        value = std::min(kFar, value * 10 + (label[pos] - L'0'));
    }
    // label[0] exists because an empty label has returned already. Leading zeros pass, so "007"
    // and "7" give the same value.
    return label[0] == L'-' ? -value : value;
}

std::optional<int> integerLabelToElement(const std::wstring& label) {
    const auto value = integerLabelValue(label);
    if (!value) return std::nullopt;
    return integerValueToElement(*value);
}

std::wstring integerElementToLabel(int element) {
    return std::to_wstring(static_cast<long long>(element) - kIntegerElementOffset);
}

int copyToCallerBuffer(std::wstring_view text, wchar_t* buffer, int capacity) {
    if (buffer != nullptr && capacity > 0) {
        const size_t fits = std::min(text.size(), static_cast<size_t>(capacity) - 1);
        std::wmemcpy(buffer, text.data(), fits);
        buffer[fits] = L'\0';
    }
    // Counts the whole text even when it was cut: "abcdef" with capacity 4 stores "abc" and
    // returns 7, the capacity that would have held it.
    return text.size() >= static_cast<size_t>(INT_MAX) ? INT_MAX
                                                       : static_cast<int>(text.size()) + 1;
}

void copyToStringRecord(const std::wstring& text, VorpaStringW* record) {
    if (record == nullptr) return;
    // Length goes in as the buffer's capacity and comes out as the size needed, so a record used
    // again needs its capacity set anew.
    record->Length = copyToCallerBuffer(text, record->String, record->Length);
}

std::wstring inQuotes(const std::wstring& text) {
    constexpr size_t kMost = 80;
    if (text.size() <= kMost) return L"'" + text + L"'";
    return L"'" + text.substr(0, kMost) + L"...'";
}

}  // namespace vorpasim
