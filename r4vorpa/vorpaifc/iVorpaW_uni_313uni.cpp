/*
 * Holds the one compiled copy of the pass-through 3.13 adapter and the function that allocates it.
 */
#include "vorpaifc/iVorpaW_uni_313uni.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaW_uni_313uni>;

iVorpaW_uni_313uni* CreateiVorpaW_uni_313uni(const char* path) {
    return new iVorpaW_uni_313uni(path);
}

}  // namespace vorpaifc_2_11
