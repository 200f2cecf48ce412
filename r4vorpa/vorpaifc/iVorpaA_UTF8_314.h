#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// UTF-8 callers on a 3.14 engine: W functions, strings converted between UTF-8 and wide.
using Flavour_iVorpaA_UTF8_314 = Flavour<char, wchar_t, EngineNaming::W, 1, uni2utf8_t, wchar_t,
                                         CharSet::UTF8, CharSet::UTF32LE>;
extern template class iVorpaAdapter<Flavour_iVorpaA_UTF8_314>;

class iVorpaA_UTF8_314 final : public iVorpaAdapter<Flavour_iVorpaA_UTF8_314> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_UTF8_314* CreateiVorpaA_UTF8_314(const char* path);

}  // namespace vorpaifc_2_11
