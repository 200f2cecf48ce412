/*
 * Builds at compile time the table of engine function names, one row per naming scheme, from the
 * single list in EngineFunctions.h. EngineFunctionName only indexes it.
 */
#include "vorpaifc/EngineFunctions.h"

namespace vorpaifc_2_11 {

namespace {

#define VORPAIFC_NAME_Plain(name, suffix) "Vorpa" #name
#define VORPAIFC_NAME_Text(name, suffix) "Vorpa" #name suffix
#define VORPAIFC_NAME_Bare(name, suffix) #name

constexpr std::size_t kCount = static_cast<std::size_t>(EngineFunction::Count);

// Rows must stay in the order of EngineNaming, whose value picks the row: row 2 is W and holds
// "VorpaAttributeNameW".
const char* const kNames[3][kCount] = {
#define VORPAIFC_NAME(name, kind) VORPAIFC_NAME_##kind(name, ""),
    {VORPAIFC_ENGINE_FUNCTIONS(VORPAIFC_NAME)},
#undef VORPAIFC_NAME
#define VORPAIFC_NAME(name, kind) VORPAIFC_NAME_##kind(name, "A"),
    {VORPAIFC_ENGINE_FUNCTIONS(VORPAIFC_NAME)},
#undef VORPAIFC_NAME
#define VORPAIFC_NAME(name, kind) VORPAIFC_NAME_##kind(name, "W"),
    {VORPAIFC_ENGINE_FUNCTIONS(VORPAIFC_NAME)},
#undef VORPAIFC_NAME
};

}  // namespace

const char* EngineFunctionName(EngineFunction function, EngineNaming naming) {
    return kNames[static_cast<std::size_t>(naming)][static_cast<std::size_t>(function)];
}

}  // namespace vorpaifc_2_11
