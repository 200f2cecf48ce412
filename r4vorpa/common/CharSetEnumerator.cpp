/*
 * Walks a fixed table of iconv names and hands each one to a narrow or wide callback, optionally
 * skipping names iconv cannot open. Both public overloads share one walk and differ only in the
 * wide one converting each name first.
 */
#include "common/CharSetEnumerator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/CharSetConverter.h"

namespace Common {

const char* const g_szIconvCharSetNames[] = {
#include "common/IconvCharSetNames.inc"
};

// The size can be taken only here, where the array type is complete; other files see an array of
// unknown bound.
const size_t g_nIconvCharSetNames =
    sizeof(g_szIconvCharSetNames) / sizeof(g_szIconvCharSetNames[0]);

namespace {

std::wstring widen(const char* name) {
    const size_t length = std::strlen(name);
    std::wstring wide(length, L'\0');  // std::wstring keeps the terminator past `length`
    errno = 0;
    const size_t count = std::mbstowcs(&wide[0], name, length);
    // A multi-byte character yields fewer wide characters than bytes: two UTF-8 bytes forming one
    // character give count 1 against length 2, reported as EILSEQ.
    if (count != length) {
        throw CharSetConverter::SystemException(count == static_cast<size_t>(-1) ? errno : EILSEQ);
    }
    return wide;
}

template <class Report>
void walkCatalogue(EnumeratorFlags flags, Report report) {
    for (size_t i = 0; i < g_nIconvCharSetNames; ++i) {
        const char* name = g_szIconvCharSetNames[i];
        if (flags != EnumerateAllCharSets && !validCharSet(name)) continue;
        report(name);
    }
}

}  // namespace

bool validCharSet(const char* name) {
    CharSetConverter converter;
    return converter.open(name, name);
}

void enumerateCharSets(ICharSetEnumeratorCallbackA* callback, EnumeratorFlags flags) {
    if (callback == nullptr) return;
    walkCatalogue(flags, [callback](const char* name) { callback->onCharSet(name); });
}

void enumerateCharSets(ICharSetEnumeratorCallbackW* callback, EnumeratorFlags flags) {
    if (callback == nullptr) return;
    // The widened text is a temporary that dies when onCharSet returns, so a callback must copy
    // what it keeps. A throw from widen ends the walk after earlier names were already reported.
    walkCatalogue(flags,
                  [callback](const char* name) { callback->onCharSet(widen(name).c_str()); });
}

}  // namespace Common
