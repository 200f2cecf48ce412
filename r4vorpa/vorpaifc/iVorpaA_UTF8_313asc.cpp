/*
 * Holds the explicit adapter instantiation that the header declares extern, plus the factory.
 */
#include "vorpaifc/iVorpaA_UTF8_313asc.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_UTF8_313asc>;

iVorpaA_UTF8_313asc* CreateiVorpaA_UTF8_313asc(const char* path) {
    return new iVorpaA_UTF8_313asc(path);
}

}  // namespace vorpaifc_2_11
