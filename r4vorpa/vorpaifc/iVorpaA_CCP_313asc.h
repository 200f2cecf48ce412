/*
 * Names the interface class for callers and an engine that both hold text in char, with strings
 * handed over as they are.
 */
#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Code-page callers on a 3.13 narrow engine: plain names, strings passed through.
struct Flavour_iVorpaA_CCP_313asc {
    using CallerChar = char;
    using EngineChar = char;
    static constexpr EngineNaming kNaming = EngineNaming::Plain;
    static constexpr int kIsUnicode = 0;
    static constexpr Strings kStrings = Strings::PassThrough;
    // With None on both sides ConvertToVorpa and ConvertFromVorpa copy char to char and throw for
    // wchar_t.
    static constexpr CharSet kCallerCharSet = CharSet::None;
    static constexpr CharSet kEngineCharSet = CharSet::None;
};
extern template class iVorpaAdapter<Flavour_iVorpaA_CCP_313asc>;

class iVorpaA_CCP_313asc final : public iVorpaAdapter<Flavour_iVorpaA_CCP_313asc> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_CCP_313asc* CreateiVorpaA_CCP_313asc(const char* path);

}  // namespace vorpaifc_2_11
