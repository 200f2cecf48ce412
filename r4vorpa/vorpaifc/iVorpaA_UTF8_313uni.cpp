/*
 * Supplies the instantiation its header only declares, and the function creating objects.
 */
#include "vorpaifc/iVorpaA_UTF8_313uni.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_UTF8_313uni>;

iVorpaA_UTF8_313uni* CreateiVorpaA_UTF8_313uni(const char* path) {
    return new iVorpaA_UTF8_313uni(path);
}

}  // namespace vorpaifc_2_11
