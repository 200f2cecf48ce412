/*
 * Fixes at compile time how wide-character callers reach a wide 3.13 engine, and names the
 * resulting adapter as a final class that adds only the inherited constructors.
 */
#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Wide-character callers on a 3.13 wide-character engine: plain names, strings passed through.
struct Flavour_iVorpaW_uni_313uni {
    using CallerChar = wchar_t;
    using EngineChar = wchar_t;
    static constexpr EngineNaming kNaming = EngineNaming::Plain;
    static constexpr int kIsUnicode = 1;
    static constexpr Strings kStrings = Strings::PassThrough;
    static constexpr CharSet kCallerCharSet = CharSet::None;
    static constexpr CharSet kEngineCharSet = CharSet::None;
};
// Keeps including files from instantiating the adapter themselves; they link to the explicit
// instantiation in the matching source file.
extern template class iVorpaAdapter<Flavour_iVorpaW_uni_313uni>;

class iVorpaW_uni_313uni final : public iVorpaAdapter<Flavour_iVorpaW_uni_313uni> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaW_uni_313uni* CreateiVorpaW_uni_313uni(const char* path);

}  // namespace vorpaifc_2_11
