#include "ColumnNames.h"

#include <locale.h>
#include <wctype.h>

#include <clocale>
#include <cwctype>
#include <unordered_set>

namespace R {

namespace {

// Character classes of a UTF-8 locale, which R's make.names uses there, independent of the
// process locale. Should no UTF-8 locale exist, only ASCII letters and digits count.
class Utf8Classes {
  public:
    Utf8Classes() : m_Locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    ~Utf8Classes() {
        if (m_Locale) freelocale(m_Locale);
    }
    Utf8Classes(const Utf8Classes&) = delete;
    Utf8Classes& operator=(const Utf8Classes&) = delete;

    bool isAlpha(wchar_t c) const {
        if (m_Locale) return iswalpha_l(static_cast<wint_t>(c), m_Locale) != 0;
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    }
    bool isAlnum(wchar_t c) const {
        if (m_Locale) return iswalnum_l(static_cast<wint_t>(c), m_Locale) != 0;
        return isAlpha(c) || (c >= L'0' && c <= L'9');
    }

  private:
    locale_t m_Locale;
};

const Utf8Classes& classes() {
    static const Utf8Classes instance;
    return instance;
}

bool isReserved(const std::wstring& name) {
    static const std::unordered_set<std::wstring> reserved = {
        L"if",          L"else",     L"repeat",        L"while",       L"function", L"for", L"next",
        L"break",       L"TRUE",     L"FALSE",         L"NULL",        L"Inf",      L"NaN", L"NA",
        L"NA_integer_", L"NA_real_", L"NA_character_", L"NA_complex_", L"in"};
    return reserved.count(name) != 0;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// make.names of one name.
std::wstring syntacticName(const std::wstring& name) {
    std::wstring result = name;
    const bool needsPrefix = result.empty() ||
                             (!classes().isAlpha(result[0]) && result[0] != L'.') ||
                             (result[0] == L'.' && result.size() > 1 && isDigit(result[1]));
    if (needsPrefix) result.insert(0, 1, L'X');
    for (wchar_t& c : result)
        if (!classes().isAlnum(c) && c != L'.' && c != L'_') c = L'.';
    if (isReserved(result)) result.push_back(L'.');
    return result;
}

}  // namespace

std::vector<std::wstring> dataFrameColumnNames(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> result;
    result.reserve(names.size());
    for (const std::wstring& name : names) result.push_back(syntacticName(name));
    // make.unique: a repeated name gets the first suffix .1, .2, ... that no name has yet;
    // the count per name continues where the last repetition of that name left it.
    std::unordered_set<std::wstring> used(result.begin(), result.end());
    std::unordered_set<std::wstring> seen;
    std::vector<std::pair<std::wstring, int>> nextSuffix;
    for (std::wstring& name : result) {
        if (seen.insert(name).second) continue;
        auto counter = nextSuffix.begin();
        while (counter != nextSuffix.end() && counter->first != name) ++counter;
        if (counter == nextSuffix.end()) counter = nextSuffix.insert(counter, {name, 1});
        std::wstring candidate;
        for (;; ++counter->second) {
            candidate = name + L"." + std::to_wstring(counter->second);
            if (!used.count(candidate)) break;
        }
        ++counter->second;
        used.insert(candidate);
        name = candidate;
    }
    return result;
}

}  // namespace R
