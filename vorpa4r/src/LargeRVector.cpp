#include "LargeRVector.h"

#include <R_ext/Rallocators.h>
#include <dlfcn.h>

#include <cstdlib>

#include "LargeBuffer.h"

namespace R {

namespace {

void* allocateAdvised(R_allocator_t*, size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) Vorpa::adviseHugePages(block, bytes);
    return block;
}

void releaseAdvised(R_allocator_t*, void* block) { std::free(block); }

// R releases a vector made with an allocator of ours through releaseAdvised, at whichever
// garbage collection finds it unused: this library must stay loaded from the first such
// vector on, even if the package is unloaded. False if that cannot be made sure of.
bool keepLibraryLoaded() {
    static const bool kept = [] {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&releaseAdvised), &info) == 0 || !info.dli_fname)
            return false;
        void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        if (!self) return false;
        // The library is marked never to be unloaded; the handle itself is not needed.
        dlclose(self);
        return true;
    }();
    return kept;
}

size_t elementBytes(SEXPTYPE type) {
    switch (type) {
        case LGLSXP:
        case INTSXP:
            return sizeof(int);
        case REALSXP:
            return sizeof(double);
        case STRSXP:
        case VECSXP:
            return sizeof(SEXP);
        default:
            return 0;
    }
}

}  // namespace

SEXP allocateVector(SEXPTYPE type, R_xlen_t length) {
    const size_t bytes = elementBytes(type) * static_cast<size_t>(length > 0 ? length : 0);
    if (bytes < Vorpa::OwnMappingBytes || !keepLibraryLoaded()) return Rf_allocVector(type, length);
    R_allocator_t allocator = {&allocateAdvised, &releaseAdvised, nullptr, nullptr};
    return Rf_allocVector3(type, length, &allocator);
}

}  // namespace R
