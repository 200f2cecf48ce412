#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.13 narrow engine: plain names, strings converted between wide and
// the locale's code page.
struct Flavour_iVorpaW_uni_313asc {
    using CallerChar = wchar_t;
    using EngineChar = char;
    static constexpr EngineNaming kNaming = EngineNaming::Plain;
    static constexpr int kIsUnicode = 0;
    static constexpr Strings kStrings = Strings::Converted;
    static constexpr CharSet kCallerCharSet = CharSet::UTF32LE;
    static constexpr CharSet kEngineCharSet = CharSet::Locale;
};
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_313asc>;

class iVorpaW_uni_313asc final : public iVorpaAdapter<Flavour_iVorpaW_uni_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_313asc* CreateiVorpaW_uni_313asc(const char* path);

}  // namespace vorpaifc_2_11
