// Text conversion between the host's wide strings and the multibyte text that R and the C
// library take, under the process's current locale (LC_CTYPE).
#pragma once

#include <string>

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

}  // namespace r4vorpa
