#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// UTF-8 callers on a 3.13 wide-character engine: plain names, strings converted between UTF-8 and
// wide.
using Flavour_iVorpaA_UTF8_313uni = Flavour<char, wchar_t, EngineNaming::Plain, 1, uni2utf8_t,
                                            wchar_t, CharSet::UTF8, CharSet::UTF32LE>;
extern template class iVorpaAdapter<Flavour_iVorpaA_UTF8_313uni>;

class iVorpaA_UTF8_313uni final : public iVorpaAdapter<Flavour_iVorpaA_UTF8_313uni> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_UTF8_313uni* CreateiVorpaA_UTF8_313uni(const char* path);

}  // namespace vorpaifc_2_11
