// The order in which rows go to the engine: ascending tuples, as the engine stores them,
// so that it appends instead of searching for each value's place.
#ifndef VORPA4R_TUPLEORDER_H
#define VORPA4R_TUPLEORDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LargeBuffer.h"

namespace Vorpa {

// Row r's tuple is tuples[r * dimension ...]. Puts the tuples in ascending order, rows with
// equal tuples in their given order (the last of them is the value that stays), and
// returns the row each came from, for applyOrder to move the rest of the rows alike; an
// empty vector, and nothing moved, when the rows are in that order already.
LargeVector<uint32_t> arrangeTuples(TupleBuffer& tuples, size_t dimension, size_t rows);

// Rearranges `items`, `width` entries per row, into `order`.
template <class T>
void applyOrder(LargeVector<T>& items, size_t width, const LargeVector<uint32_t>& order) {
    LargeVector<T> arranged;
    arranged.resize(items.size());
    T* next = arranged.data();
    for (uint32_t row : order) {
        const T* first = &items[size_t{row} * width];
        for (size_t i = 0; i < width; ++i) *next++ = first[i];
    }
    items.swap(arranged);
}

}  // namespace Vorpa

#endif
