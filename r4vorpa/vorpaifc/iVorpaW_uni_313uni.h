#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.13 wide-character engine: plain names, strings passed through.
using Flavour_iVorpaW_uni_313uni = Flavour<wchar_t, wchar_t, EngineNaming::Plain, 1, void>;
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_313uni>;

class iVorpaW_uni_313uni final : public iVorpaAdapter<Flavour_iVorpaW_uni_313uni> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_313uni* CreateiVorpaW_uni_313uni(const char* path);

}  // namespace vorpaifc_2_11
