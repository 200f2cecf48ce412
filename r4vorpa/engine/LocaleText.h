// Text conversion between the host's wide strings and the multibyte text that R and the C
// library take, under the process's current locale (LC_CTYPE).
#pragma once

#include <locale.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "common/NonCopyable.h"

namespace r4vorpa {

// Throws std::runtime_error "wcstombs: conversion failed" when the locale cannot represent
// the text.
std::string toMultibyte(const std::wstring& text);

// Throws std::runtime_error "mbstowcs: conversion failed" when the text is not valid in the
// locale's encoding.
std::wstring toWide(const std::string& text);

// Never fails: every byte sequence the locale cannot decode becomes U+FFFD. For texts that
// must reach the person running the model even when they are not valid in the locale.
std::wstring toWideLossy(const std::string& text);

// A text R made during a call into R, in R's locale, which a script may have made other than
// the host's (Sys.setlocale()). Bytes that R's locale cannot decode came from the host's side
// (a script's text is converted in the host's locale, hostsCharacterType) and are decoded in
// that; what neither decodes becomes U+FFFD.
std::wstring rsTextToWide(const std::string& text, const std::string& hostsCharacterType);

// A failure whose text was decoded when it was made, while R's locale was the process's:
// it is raised in the host after the call, in the host's locale.
class DecodedFailure : public std::runtime_error {
  public:
    DecodedFailure(const std::string& text, std::wstring decoded)
        : std::runtime_error(text),
          m_Decoded(std::make_shared<const std::wstring>(std::move(decoded))) {}
    const std::wstring& decoded() const noexcept { return *m_Decoded; }

  private:
    std::shared_ptr<const std::wstring> m_Decoded;  // shared: copying the failure cannot throw
};

// The character type of the named locale for the calling thread alone, while this lives: the
// process's locale stays as it is. Inactive when the system lacks that locale.
class ThreadCharacterType : Common::NonCopyable {
  public:
    explicit ThreadCharacterType(const char* locale);
    ~ThreadCharacterType();
    bool active() const { return m_Locale != locale_t{}; }

  private:
    locale_t m_Locale;
    locale_t m_Previous{};
};

}  // namespace r4vorpa
