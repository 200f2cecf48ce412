#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Code-page callers on a 3.13 wide-character engine: plain names, strings converted between the
// locale's code page and wide.
struct Flavour_iVorpaA_CCP_313uni {
    using CallerChar = char;
    using EngineChar = wchar_t;
    static constexpr EngineNaming kNaming = EngineNaming::Plain;
    static constexpr int kIsUnicode = 1;
    static constexpr Strings kStrings = Strings::Converted;
    static constexpr CharSet kCallerCharSet = CharSet::Locale;
    static constexpr CharSet kEngineCharSet = CharSet::UTF32LE;
};
extern template class iVorpaAdapter<Flavour_iVorpaA_CCP_313uni>;

class iVorpaA_CCP_313uni final : public iVorpaAdapter<Flavour_iVorpaA_CCP_313uni> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_CCP_313uni* CreateiVorpaA_CCP_313uni(const char* path);

}  // namespace vorpaifc_2_11
