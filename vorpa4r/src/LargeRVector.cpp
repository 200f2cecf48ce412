#include "LargeRVector.h"

#include <R_ext/Rallocators.h>

#include <cstdlib>

#include "KeepLoaded.h"
#include "LargeBuffer.h"

namespace R {

namespace {

void* allocateAdvised(R_allocator_t*, size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) Vorpa::adviseHugePages(block, bytes);
    return block;
}

void releaseAdvised(R_allocator_t*, void* block) { std::free(block); }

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
