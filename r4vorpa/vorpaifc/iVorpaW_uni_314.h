/*
 * Binds the shared adapter to the 3.14 engine's W-named functions through a compile-time flavour,
 * and names the result as a final class with the inherited constructors.
 */
#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.14 engine: W functions, strings passed through.
struct Flavour_iVorpaW_uni_314 {
    using CallerChar = wchar_t;
    using EngineChar = wchar_t;
    static constexpr EngineNaming kNaming = EngineNaming::W;
    static constexpr int kIsUnicode = 1;
    static constexpr Strings kStrings = Strings::PassThrough;
    static constexpr CharSet kCallerCharSet = CharSet::None;
    static constexpr CharSet kEngineCharSet = CharSet::None;
};
// The matching source file must keep its explicit instantiation, because files that include this
// header rely on it when linking.
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_314>;

class iVorpaW_uni_314 final : public iVorpaAdapter<Flavour_iVorpaW_uni_314> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_314* CreateiVorpaW_uni_314(const char* path);

}  // namespace vorpaifc_2_11
