/*
 * Turns the host's wide script into bytes for R's parser: it cleans the line ends, converts in the
 * current locale and, if that fails, tries UTF-8. The first failure's text stays in the result
 * even when UTF-8 works.
 */
#include "engine/ScriptText.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "engine/LocaleText.h"

namespace r4vorpa {

namespace {
constexpr wchar_t byteOrderMark = L'\uFEFF';

std::wstring withUnixLineEnds(const wchar_t* script) {
    std::wstring text(script);
    if (!text.empty() && text.front() == byteOrderMark) text.erase(0, 1);
    // Compacts in place, since kept never passes i: "a\r\nb" becomes "a\nb", while a CR with no LF
    // after it stays.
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
        // A last line without a line end stops at the text's size; start then passes it and the
        // loop ends.
        const std::wstring::size_type end = std::min(text.find(L'\n', start), text.size());
        try {
            toMultibyte(text.substr(start, end - start));
        } catch (const std::runtime_error&) {
            return line;
        }
        start = end + 1;
        ++line;
    }
    // Each line converted on its own, so no line is named.
    return 0;
}

ScriptText converted(const wchar_t* script) {
    const std::wstring text = withUnixLineEnds(script);
    ScriptText result;
    try {
        result.bytes = toMultibyte(text);
        return result;
    } catch (const std::runtime_error& failure) {
        result.failure = failure.what();
        // Must run before the switch to UTF-8 below, as it retries the lines in the host's locale.
        if (const std::size_t line = firstUnconvertibleLine(text); line > 0)
            result.failure +=
                ": line " + std::to_string(line) + " holds a character the locale cannot represent";
    }
    result.isUtf8 = true;
    try {
        const ThreadCharacterType utf8("C.UTF-8");
        if (utf8.active()) result.bytes = toMultibyte(text);
    } catch (const std::runtime_error&) {
        result.bytes.clear();
    }
    // Empty means UTF-8 was not available or failed too; an empty script has already returned
    // above.
    if (result.bytes.empty()) throw std::runtime_error(result.failure);
    return result;
}

}  // namespace

// The copies of a large script may not fit in what the host's process has left; the model
// is told so, and of what size, not only "std::bad_alloc".
ScriptText scriptText(const wchar_t* script) {
    try {
        return converted(script);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("R_executeScript: not enough memory to take the script (" +
                                 std::to_string(std::wcslen(script)) +
                                 " characters) for R; the host's process has too little left");
    }
}

}  // namespace r4vorpa
