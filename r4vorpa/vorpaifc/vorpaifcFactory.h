#pragma once

#include "vorpaifc/iVorpaT.h"

namespace vorpaifc_2_11 {

// Shorthands for the process-wide factory's getters, with the same arguments.
iVorpaT<wchar_t>* getUnicodeInterface(bool searchCurrentModules, const char* dllDirectory);
iVorpaT<char>* getUTF8Interface(bool searchCurrentModules, const char* dllDirectory);
iVorpaT<char>* getCCPInterface(bool searchCurrentModules, const char* dllDirectory);

}  // namespace vorpaifc_2_11
