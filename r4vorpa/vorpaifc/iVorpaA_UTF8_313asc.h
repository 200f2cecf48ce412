#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// UTF-8 callers on a 3.13 narrow engine: plain names, strings converted between UTF-8 and the
// locale's code page.
struct Flavour_iVorpaA_UTF8_313asc {
    using CallerChar = char;
    using EngineChar = char;
    static constexpr EngineNaming kNaming = EngineNaming::Plain;
    static constexpr int kIsUnicode = 0;
    static constexpr Strings kStrings = Strings::Converted;
    static constexpr CharSet kCallerCharSet = CharSet::UTF8;
    static constexpr CharSet kEngineCharSet = CharSet::Locale;
};
extern template class iVorpaAdapter<Flavour_iVorpaA_UTF8_313asc>;

class iVorpaA_UTF8_313asc final : public iVorpaAdapter<Flavour_iVorpaA_UTF8_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_UTF8_313asc* CreateiVorpaA_UTF8_313asc(const char* path);

}  // namespace vorpaifc_2_11
