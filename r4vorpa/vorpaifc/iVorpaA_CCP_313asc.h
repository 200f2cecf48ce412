#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Code-page callers on a 3.13 narrow engine: plain names, strings passed through.
using Flavour_iVorpaA_CCP_313asc = Flavour<char, char, EngineNaming::Plain, 0, void>;
extern template class iVorpaAdapter<Flavour_iVorpaA_CCP_313asc>;

class iVorpaA_CCP_313asc final : public iVorpaAdapter<Flavour_iVorpaA_CCP_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_CCP_313asc* CreateiVorpaA_CCP_313asc(const char* path);

}  // namespace vorpaifc_2_11
