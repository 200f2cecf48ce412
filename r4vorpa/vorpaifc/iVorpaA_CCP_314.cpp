/*
 * Gives this flavour its one explicit instantiation and its factory function.
 */
#include "vorpaifc/iVorpaA_CCP_314.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaA_CCP_314>;

iVorpaA_CCP_314* CreateiVorpaA_CCP_314(const char* path) { return new iVorpaA_CCP_314(path); }

}  // namespace vorpaifc_2_11
