#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// UTF-8 callers on a 3.14 engine: W functions, strings converted between UTF-8 and wide.
struct Flavour_iVorpaA_UTF8_314 {
    using CallerChar = char;
    using EngineChar = wchar_t;
    static constexpr EngineNaming kNaming = EngineNaming::W;
    static constexpr int kIsUnicode = 1;
    static constexpr Strings kStrings = Strings::Converted;
    static constexpr CharSet kCallerCharSet = CharSet::UTF8;
    static constexpr CharSet kEngineCharSet = CharSet::UTF32LE;
};
extern template class iVorpaAdapter<Flavour_iVorpaA_UTF8_314>;

class iVorpaA_UTF8_314 final : public iVorpaAdapter<Flavour_iVorpaA_UTF8_314> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_UTF8_314* CreateiVorpaA_UTF8_314(const char* path);

}  // namespace vorpaifc_2_11
