#include "LargeRVector.h"

#include <R_ext/Rallocators.h>

#include <new>

#include "KeepLoaded.h"
#include "LargeBuffer.h"

namespace R {

namespace {

// R's allocator tells its free function no size: the block's length is kept in front of
// what R gets, which stays aligned for any vector.
constexpr size_t Prefix = 64;

void* allocateBlock(R_allocator_t*, size_t bytes) {
    try {
        void* block = Vorpa::allocateLargeBlock(bytes + Prefix);
        *static_cast<size_t*>(block) = bytes + Prefix;
        return static_cast<char*>(block) + Prefix;
    } catch (const std::bad_alloc&) {
        return nullptr;  // R reports that it cannot allocate the vector
    }
}

// Called by R's garbage collector: the memory is kept for the next large vector, which
// then costs no fresh pages.
void releaseBlock(R_allocator_t*, void* memory) {
    char* block = static_cast<char*>(memory) - Prefix;
    Vorpa::keepLargeBlock(block, *reinterpret_cast<size_t*>(block));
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
    if (bytes < Vorpa::LargeBlockBytes || !keepLibraryLoaded()) return Rf_allocVector(type, length);
    R_allocator_t allocator = {&allocateBlock, &releaseBlock, nullptr, nullptr};
    return Rf_allocVector3(type, length, &allocator);
}

}  // namespace R
