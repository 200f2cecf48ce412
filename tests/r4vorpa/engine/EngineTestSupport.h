// Small helpers shared by the engine's tests.
#ifndef VORPA_TESTS_R4VORPA_ENGINE_TEST_SUPPORT_H
#define VORPA_TESTS_R4VORPA_ENGINE_TEST_SUPPORT_H

#include <string>

namespace enginetest {

// Test paths and scripts are ASCII, so widening byte by byte is exact.
inline std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The script the engine runs when R is no longer wanted: it closes the package's project only
// when a script has loaded the package and has left its library loaded.
inline bool isCloseScript(const std::string& script) {
    return script.find(
               "if (base::isNamespaceLoaded('vorpa4r') && 'vorpa4r' %in% "
               "base::names(base::getLoadedDLLs()))\n  vorpa4r::CloseProject()") !=
           std::string::npos;
}

}  // namespace enginetest

#endif
