// A script as the host hands it over, made into the text R parses: as Rscript reads a file,
// a leading byte order mark is no part of the text and a CR before a line end is dropped.
#pragma once

#include <string>

namespace r4vorpa {

// Converts under the process's current locale (the host's). Throws std::runtime_error
// "wcstombs: conversion failed" followed by the line of the first character the locale
// cannot represent.
std::string scriptText(const wchar_t* script);

}  // namespace r4vorpa
