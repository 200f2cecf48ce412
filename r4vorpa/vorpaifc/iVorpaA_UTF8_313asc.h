#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// UTF-8 callers on a 3.13 narrow engine: plain names, strings converted between UTF-8 and the
// locale's code page.
using Flavour_iVorpaA_UTF8_313asc =
    Flavour<char, char, EngineNaming::Plain, 0, ccp2utf8_t, char, CharSet::UTF8, CharSet::Locale>;
extern template class iVorpaAdapter<Flavour_iVorpaA_UTF8_313asc>;

class iVorpaA_UTF8_313asc final : public iVorpaAdapter<Flavour_iVorpaA_UTF8_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_UTF8_313asc* CreateiVorpaA_UTF8_313asc(const char* path);

}  // namespace vorpaifc_2_11
