#pragma once

#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

// Code-page callers on a 3.14 engine: the A functions take the caller's strings as they are; the
// converters serve only the conversion operations, whose engine side is wide.
struct Flavour_iVorpaA_CCP_314 {
    using CallerChar = char;
    using EngineChar = char;
    static constexpr EngineNaming kNaming = EngineNaming::A;
    static constexpr int kIsUnicode = 1;
    static constexpr Strings kStrings = Strings::PassThrough;
    static constexpr CharSet kCallerCharSet = CharSet::Locale;
    static constexpr CharSet kEngineCharSet = CharSet::UTF32LE;
};
extern template class iVorpaAdapter<Flavour_iVorpaA_CCP_314>;

class iVorpaA_CCP_314 final : public iVorpaAdapter<Flavour_iVorpaA_CCP_314> {
  public:
    using iVorpaAdapter::iVorpaAdapter;
};

iVorpaA_CCP_314* CreateiVorpaA_CCP_314(const char* path);

}  // namespace vorpaifc_2_11
