// New R vectors of half a million elements and more. The C library maps memory of this size
// afresh for nearly every allocation, and the kernel faults it in one small page at a time:
// a read of 10^6 rows spent as long on its result's fresh pages as on its values, and R
// fills a vector of strings as soon as it has its memory. A large vector is therefore made
// in a block of huge pages (LargeBuffer.h), and when R frees it, the block is kept for the
// next large vector or buffer, whose pages are then in memory already.
#ifndef VORPA4R_LARGERVECTOR_H
#define VORPA4R_LARGERVECTOR_H

#include <Rinternals.h>

namespace R {

// A new vector of `type` and `length`, unprotected, as Rf_allocVector makes it.
SEXP allocateVector(SEXPTYPE type, R_xlen_t length);

}  // namespace R

#endif
