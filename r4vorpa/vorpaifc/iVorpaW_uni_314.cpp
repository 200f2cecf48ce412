/*
 * Holds the one compiled copy of the 3.14 adapter and the function that allocates it.
 */
#include "vorpaifc/iVorpaW_uni_314.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaW_uni_314>;

iVorpaW_uni_314* CreateiVorpaW_uni_314(const char* path) { return new iVorpaW_uni_314(path); }

}  // namespace vorpaifc_2_11
