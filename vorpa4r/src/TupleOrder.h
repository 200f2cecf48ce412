// The order in which rows go to the engine: ascending tuples, as the engine stores them,
// so that it appends instead of searching for each value's place.
#ifndef VORPA4R_TUPLEORDER_H
#define VORPA4R_TUPLEORDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CompactValue.h"
#include "LargeBuffer.h"

namespace Vorpa {

// Row r's tuple is tuples[r * dimension ...] and its value values[r]. Puts the rows in
// ascending tuple order, rows with equal tuples in their given order (the last of them is
// the value that stays); nothing moves when they are in that order already. `intValues` says
// that each value is an int, which lets the sort move less. `lengths`, if given, holds a
// number per row that moves with the row (the length of a text value).
void arrangeTuples(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values,
                   bool intValues, LargeVector<uint32_t>* lengths = nullptr);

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
