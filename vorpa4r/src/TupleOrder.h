// The order in which rows go to the engine: ascending tuples, as the engine stores them,
// so that it appends instead of searching for each value's place.
#ifndef VORPA4R_TUPLEORDER_H
#define VORPA4R_TUPLEORDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorpa {

// Row r's tuple is tuples[r * dimension ...]. Returns the rows in ascending tuple order,
// rows with equal tuples in their given order (the last of them is the value that stays);
// an empty vector when the rows are in that order already.
std::vector<uint32_t> ascendingTupleOrder(const std::vector<int>& tuples, size_t dimension,
                                          size_t rows);

// Rearranges `items`, `width` entries per row, into `order`.
template <class T>
void applyOrder(std::vector<T>& items, size_t width, const std::vector<uint32_t>& order) {
    // Filled by appending, not sized first: zeroing millions of entries would cost as much
    // as moving them.
    std::vector<T> arranged;
    arranged.reserve(items.size());
    if (width == 1) {
        for (uint32_t row : order) arranged.push_back(items[row]);
    } else {
        for (uint32_t row : order) {
            const auto first = items.begin() + static_cast<std::ptrdiff_t>(size_t{row} * width);
            arranged.insert(arranged.end(), first, first + static_cast<std::ptrdiff_t>(width));
        }
    }
    items.swap(arranged);
}

}  // namespace Vorpa

#endif
