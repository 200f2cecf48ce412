// New R vectors of 10^7 elements and more: R fills a vector of strings as soon as it has its
// memory, and the kernel faults that memory in one small page at a time, which at this size
// costs more than filling the vector with its values. A large vector is therefore made in a
// block of huge pages (LargeBuffer.h), and when R frees it, the block is kept for the next
// large vector or buffer: the C library maps memory of this size afresh every time, where
// it reuses smaller freed memory, and a read of 10^7 rows paid a fault for every page of
// its result where one of 10^6 rows paid none.
#ifndef VORPA4R_LARGERVECTOR_H
#define VORPA4R_LARGERVECTOR_H

#include <Rinternals.h>

namespace R {

// A new vector of `type` and `length`, unprotected, as Rf_allocVector makes it.
SEXP allocateVector(SEXPTYPE type, R_xlen_t length);

}  // namespace R

#endif
