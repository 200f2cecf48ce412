#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.14 engine: W functions, strings passed through.
using Flavour_iVorpaW_uni_314 = Flavour<wchar_t, wchar_t, EngineNaming::W, 1, void>;
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_314>;

class iVorpaW_uni_314 final : public iVorpaAdapter<Flavour_iVorpaW_uni_314> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_314* CreateiVorpaW_uni_314(const char* path);

}  // namespace vorpaifc_2_11
