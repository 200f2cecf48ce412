/*
 * Compiles the adapter for this flavour and creates its objects with new.
 */
#include "vorpaifc/iVorpaA_CCP_313asc.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_CCP_313asc>;

iVorpaA_CCP_313asc* CreateiVorpaA_CCP_313asc(const char* path) {
    return new iVorpaA_CCP_313asc(path);
}

}  // namespace vorpaifc_2_11
