#include "KeepLoaded.h"

#include <dlfcn.h>

namespace R {

bool keepLibraryLoaded() {
    static const bool kept = [] {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&keepLibraryLoaded), &info) == 0 || !info.dli_fname)
            return false;
        void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        if (!self) return false;
        // The library is marked never to be unloaded; the handle itself is not needed.
        dlclose(self);
        return true;
    }();
    return kept;
}

}  // namespace R
