#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Code-page callers on a 3.13 wide-character engine: plain names, strings converted between the
// locale's code page and wide.
using Flavour_iVorpaA_CCP_313uni = Flavour<char, wchar_t, EngineNaming::Plain, 1, uni2ccp_t,
                                           wchar_t, CharSet::Locale, CharSet::UTF32LE>;
extern template class iVorpaAdapter<Flavour_iVorpaA_CCP_313uni>;

class iVorpaA_CCP_313uni final : public iVorpaAdapter<Flavour_iVorpaA_CCP_313uni> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_CCP_313uni* CreateiVorpaA_CCP_313uni(const char* path);

}  // namespace vorpaifc_2_11
