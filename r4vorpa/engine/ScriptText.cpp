#include "engine/ScriptText.h"

#include <algorithm>
#include <stdexcept>

#include "engine/LocaleText.h"

namespace r4vorpa {

namespace {
constexpr wchar_t byteOrderMark = L'\uFEFF';

std::wstring withUnixLineEnds(const wchar_t* script) {
    std::wstring text(script);
    if (!text.empty() && text.front() == byteOrderMark) text.erase(0, 1);
    std::wstring::size_type kept = 0;
    for (std::wstring::size_type i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    return text;
}

// Only called once the whole text has failed: finds the line that holds the culprit.
std::size_t firstUnconvertibleLine(const std::wstring& text) {
    std::size_t line = 1;
    std::wstring::size_type start = 0;
    while (start <= text.size()) {
        const std::wstring::size_type end = std::min(text.find(L'\n', start), text.size());
        try {
            toMultibyte(text.substr(start, end - start));
        } catch (const std::runtime_error&) {
            return line;
        }
        start = end + 1;
        ++line;
    }
    return 0;
}

// False for a code point that Unicode does not have (a surrogate, or beyond U+10FFFF).
bool appendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}
}  // namespace

ScriptText scriptText(const wchar_t* script) {
    const std::wstring text = withUnixLineEnds(script);
    ScriptText result;
    try {
        result.bytes = toMultibyte(text);
        return result;
    } catch (const std::runtime_error& failure) {
        result.failure = failure.what();
        if (const std::size_t line = firstUnconvertibleLine(text); line > 0)
            result.failure +=
                ": line " + std::to_string(line) + " holds a character the locale cannot represent";
    }
    result.isUtf8 = true;
    result.bytes.reserve(text.size());
    for (const wchar_t c : text)
        if (!appendUtf8(result.bytes, static_cast<char32_t>(c)))
            throw std::runtime_error(result.failure);
    return result;
}

}  // namespace r4vorpa
