// One process holds one R. R's shared library keeps its interpreter in its own globals, so a
// second libR (another R home, another file) would start a second R beside the first, and
// R cannot live twice in one process.
#pragma once

#include <string>

namespace r4vorpa {

// The R home of an R already running in this process from a library file other than
// `libraryPath`, or empty when there is none (or it runs from that very file).
std::string otherRunningRHome(const std::string& libraryPath);

}  // namespace r4vorpa
