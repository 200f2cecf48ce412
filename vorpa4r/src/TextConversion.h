// Conversions between wide text (UTF-32 in wchar_t) and narrow text.
#ifndef VORPA4R_TEXTCONVERSION_H
#define VORPA4R_TEXTCONVERSION_H

#include <string>

namespace Vorpa {

// Under the process's current locale; throw std::runtime_error when the text does not fit it.
std::string w2a(const std::wstring& text);
std::wstring a2w(const std::string& text);

// UTF-8, independent of the locale. Invalid UTF-8 or a wide character that is no Unicode
// scalar value throws std::runtime_error.
std::string wideToUtf8(const std::wstring& text);
std::string wideToUtf8(const wchar_t* text, size_t length);
std::wstring utf8ToWide(const char* text, size_t length);
// The same into a caller's string, whose storage is reused from call to call.
void wideToUtf8Into(const wchar_t* text, size_t length, std::string& result);
// The same appended to `result`.
void appendWideAsUtf8(const wchar_t* text, size_t length, std::string& result);
// The same into `out`, room for 4 * `length` bytes; the number written.
size_t wideToUtf8At(const wchar_t* text, size_t length, char* out);
void utf8ToWideInto(const char* text, size_t length, std::wstring& result);
// The same into `out`, room for `length` characters (UTF-8 never decodes to more characters
// than it has bytes); the number written, or -1 without throwing for invalid UTF-8.
long utf8ToWideAt(const char* text, size_t length, wchar_t* out);
// The characters that `length` bytes of UTF-8 decode to by utf8ToWideAt's rules, or -1 where
// they are no UTF-8: a text is checked when it is met and decoded only when it is needed.
long utf8Characters(const char* text, size_t length);
// Decodes the first `characters` characters of text that utf8Characters found to be UTF-8
// into `out`, room for `characters`. The text is trusted: no byte is checked again.
void utf8ToWideCounted(const char* text, size_t characters, wchar_t* out);

// For messages and paths, which must never turn into a conversion failure: the locale's
// text when the locale can represent it, otherwise UTF-8.
std::string toNarrowText(const std::wstring& text);
// A user's text (a label, a column name) as a message quotes it: a long one by its first
// MessageTextBytes bytes, cut where a UTF-8 character begins, and its length, since the whole
// would bury the console or the host's message window.
constexpr size_t MessageTextBytes = 80;
std::string messageText(const std::string& text);
// For texts from the C library (loader messages): the locale's text, else UTF-8 with
// undecodable bytes replaced.
std::wstring a2wLenient(const std::string& text);

}  // namespace Vorpa

#endif
