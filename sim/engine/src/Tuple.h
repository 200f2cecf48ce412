// Tuples of element numbers: one int per position, ordered position by position with the
// first position the most significant, which is ascending tuple order.
#ifndef VORPA_SIM_TUPLE_H
#define VORPA_SIM_TUPLE_H

#include <algorithm>
#include <cstdint>

namespace vorpasim {

inline bool tupleLess(const int* a, const int* b, int dimension) {
    for (int i = 0; i < dimension; ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return false;
}

inline bool tupleEqual(const int* a, const int* b, int dimension) {
    return std::equal(a, a + dimension, b);
}

// The first two positions as one number in the same order, so that sorting many tuples
// mostly compares numbers held in the sort's own records instead of reading tuples.
inline uint64_t tupleHead(const int* tuple, int dimension) {
    const auto ordered = [](int element) {
        return uint64_t{static_cast<uint32_t>(element) ^ 0x80000000u};
    };
    if (dimension == 0) return 0;
    if (dimension == 1) return ordered(tuple[0]) << 32;
    return ordered(tuple[0]) << 32 | ordered(tuple[1]);
}
constexpr int kTupleHeadPositions = 2;

}  // namespace vorpasim

#endif
