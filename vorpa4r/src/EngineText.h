// Fetching a text result of the engine without losing any of it.
#ifndef VORPA4R_ENGINETEXT_H
#define VORPA4R_ENGINETEXT_H

#include <cwchar>
#include <string>
#include <vector>

#include "EngineTypes.h"

namespace Vorpa {

// An engine that reports a longer text each time must not hold a caller forever: after this
// many larger buffers the text is taken as it came.
constexpr int kTextRetries = 4;

// After `request(record)` has written a text into `record` under the string convention
// (capacity in Length; the full length + 1 comes back in Length), repeats the call with a
// buffer of the reported size, taken from `larger`, while the text did not fit. `capacity`
// follows the buffer in use. Returns false when an engine call fails.
template <typename Record, typename Request>
bool growUntilFits(Record& record, int& capacity, std::vector<wchar_t>& larger, Request request) {
    for (int attempt = 0; record.Length > capacity && attempt < kTextRetries; ++attempt) {
        capacity = record.Length;
        larger.assign(static_cast<size_t>(capacity) + 1, L'\0');
        record.Length = capacity;
        record.String = larger.data();
        if (!request(record)) return false;
    }
    return true;
}

// One engine call that fetches a whole text into `text`, starting with `buffer`. Returns false
// when the engine call fails.
template <typename Record, typename Request>
bool fetchEngineText(Record& record, wchar_t* buffer, int capacity, Request request,
                     std::wstring& text) {
    record.Length = capacity;
    record.String = buffer;
    buffer[0] = L'\0';
    if (!request(record)) return false;
    std::vector<wchar_t> larger;
    if (!growUntilFits(record, capacity, larger, request)) return false;
    const wchar_t* result = record.String;
    text.assign(result, wcsnlen(result, static_cast<size_t>(capacity)));
    record.String = buffer;
    return true;
}

// The engine's name of the identifier behind `handle` (through any facade with the engine's
// AttributeNameW). Returns false when the engine call fails.
template <typename Api>
bool fetchAttributeName(Api& api, int handle, std::wstring& name) {
    constexpr int Capacity = 256;
    wchar_t buffer[Capacity];
    VorpaStringW record{Capacity, buffer};
    return fetchEngineText(
        record, buffer, Capacity, [&](VorpaStringW& r) { return api.AttributeNameW(handle, &r); },
        name);
}

}  // namespace Vorpa

#endif
