/*
 * Compiles the adapter for wide-character callers on a narrow 3.13 engine, and creates instances
 * of it on the heap.
 */
#include "vorpaifc/iVorpaW_uni_313asc.h"

namespace vorpaifc_2_11 {

template class iVorpaAdapter<Flavour_iVorpaW_uni_313asc>;

iVorpaW_uni_313asc* CreateiVorpaW_uni_313asc(const char* path) {
    return new iVorpaW_uni_313asc(path);
}

}  // namespace vorpaifc_2_11
