/*
 * Instantiates the adapter once for this flavour and defines its factory function.
 */
#include "vorpaifc/iVorpaA_CCP_313uni.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_CCP_313uni>;

iVorpaA_CCP_313uni* CreateiVorpaA_CCP_313uni(const char* path) {
    return new iVorpaA_CCP_313uni(path);
}

}  // namespace vorpaifc_2_11
