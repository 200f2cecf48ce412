// Fetching a text result of the engine without losing any of it.
#ifndef VORPA4R_ENGINETEXT_H
#define VORPA4R_ENGINETEXT_H

#include <cwchar>
#include <string>
#include <vector>

#include "EngineTypes.h"

namespace Vorpa {

// `request(record)` makes one engine call that writes a text into `record` under the string
// convention (capacity in Length; the full length + 1 comes back in Length). The capacity
// is set before every call, and when the engine reports a longer text than fitted, the
// call is repeated with a buffer that fits. Returns false when the engine call fails.
template <typename Record, typename Request>
bool fetchEngineText(Record& record, wchar_t* buffer, int capacity, Request request,
                     std::wstring& text) {
    record.Length = capacity;
    record.String = buffer;
    buffer[0] = L'\0';
    if (!request(record)) return false;
    std::vector<wchar_t> larger;
    for (int attempt = 0; record.Length > capacity && attempt < 4; ++attempt) {
        capacity = record.Length;
        larger.assign(static_cast<size_t>(capacity) + 1, L'\0');
        record.Length = capacity;
        record.String = larger.data();
        if (!request(record)) return false;
    }
    const wchar_t* result = record.String;
    text.assign(result, wcsnlen(result, static_cast<size_t>(capacity)));
    record.String = buffer;
    return true;
}

}  // namespace Vorpa

#endif
