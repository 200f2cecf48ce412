#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.13 narrow engine: plain names, strings converted between wide and
// the locale's code page.
using Flavour_iVorpaW_uni_313asc = Flavour<wchar_t, char, EngineNaming::Plain, 0, ccp2uni_t, char,
                                           CharSet::UTF32LE, CharSet::Locale>;
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_313asc>;

class iVorpaW_uni_313asc final : public iVorpaAdapter<Flavour_iVorpaW_uni_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_313asc* CreateiVorpaW_uni_313asc(const char* path);

}  // namespace vorpaifc_2_11
