// A script as the host hands it over, made into the text R parses: as Rscript reads a file,
// a leading byte order mark is no part of the text and a CR before a line end is dropped.
#pragma once

#include <string>

namespace r4vorpa {

struct ScriptText {
    // The text in the host's locale; or, when that locale cannot hold it, in UTF-8, which R
    // can take marked as such when R's own locale is a UTF-8 one.
    std::string bytes;
    bool isUtf8 = false;
    // Why the host's locale could not hold the text: "wcstombs: conversion failed" and the
    // line of the first character it cannot represent.
    std::string failure;
};

// Converts under the process's current locale (the host's). Throws std::runtime_error with
// the failure text when the text is not even valid Unicode, or when its copies do not fit
// in memory.
ScriptText scriptText(const wchar_t* script);

}  // namespace r4vorpa
