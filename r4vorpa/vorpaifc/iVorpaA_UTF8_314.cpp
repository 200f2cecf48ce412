/*
 * Generates the adapter's code for this flavour and defines its factory.
 */
#include "vorpaifc/iVorpaA_UTF8_314.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_UTF8_314>;

iVorpaA_UTF8_314* CreateiVorpaA_UTF8_314(const char* path) { return new iVorpaA_UTF8_314(path); }

}  // namespace vorpaifc_2_11
