// Text helpers of the engine: UTF-8 for files and paths, integer labels, caller buffers.
#ifndef VORPA_SIM_TEXT_H
#define VORPA_SIM_TEXT_H

#include <optional>
#include <string>
#include <string_view>

#include "vorpa3.h"

namespace vorpasim {

// Element numbers of the integer sets: an integer's number is its value plus this offset.
constexpr int kIntegerElementOffset = 1073741822;

// Project files and paths are UTF-8 whatever the process locale is, so the engine converts
// itself instead of going through wcstombs.
std::string toUtf8(const std::wstring& text);
// Throws EngineError(BadArgument) for ill-formed input.
std::wstring fromUtf8(const std::string& text);

// A decimal integer label ("-12", "2020") as an element number of an integer set; nothing
// for anything else or for integers without an element number.
std::optional<int> integerLabelToElement(const std::wstring& label);
// The value of a decimal integer label, however far outside the element numbers; nothing for
// any other text.
std::optional<long long> integerLabelValue(const std::wstring& label);
// The integers that have an element number.
constexpr long long kSmallestInteger = 1 - static_cast<long long>(kIntegerElementOffset);
constexpr long long kLargestInteger = 2147483647LL - kIntegerElementOffset;
std::optional<int> integerValueToElement(long long value);
std::wstring integerElementToLabel(int element);

// Copies text into a caller's buffer under the string-record convention: at most
// capacity - 1 characters and a terminator, never beyond the buffer; returns the full
// length + 1 that goes back into Length.
int copyToCallerBuffer(std::wstring_view text, wchar_t* buffer, int capacity);
void copyToStringRecord(const std::wstring& text, VorpaStringW* record);

// A shortened form for messages, so that one long label cannot crowd out the rest.
std::wstring inQuotes(const std::wstring& text);

}  // namespace vorpasim

#endif
