#include "TupleOrder.h"

#include <algorithm>
#include <numeric>

namespace Vorpa {

namespace {

const size_t SmallRows = 1 << 16;

bool inAscendingOrder(const std::vector<int>& tuples, size_t dimension, size_t rows) {
    for (size_t r = 1; r < rows; ++r) {
        const int* previous = &tuples[(r - 1) * dimension];
        const int* current = &tuples[r * dimension];
        if (std::lexicographical_compare(current, current + dimension, previous,
                                         previous + dimension))
            return false;
    }
    return true;
}

}  // namespace

std::vector<uint32_t> ascendingTupleOrder(const std::vector<int>& tuples, size_t dimension,
                                          size_t rows) {
    if (dimension == 0 || inAscendingOrder(tuples, dimension, rows)) return {};
    std::vector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    // Few rows: comparisons cost less than the radix sort's tables, which must not make a
    // small write pay in proportion to the element numbers' range.
    if (rows < SmallRows) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int* left = &tuples[a * dimension];
            const int* right = &tuples[b * dimension];
            return std::lexicographical_compare(left, left + dimension, right, right + dimension);
        });
        return order;
    }
    // A stable radix sort, 16 bits at a time from the last position's low half to the first
    // position's high half; a pass in which every row has the same digit is skipped.
    // Element numbers are positive, so their order is that of their unsigned values.
    std::vector<uint32_t> next(rows);
    std::vector<size_t> counts(65537);
    for (size_t position = dimension; position-- > 0;) {
        for (unsigned shift : {0u, 16u}) {
            const auto digit = [&](uint32_t row) {
                return (static_cast<uint32_t>(tuples[row * dimension + position]) >> shift) &
                       0xFFFFu;
            };
            std::fill(counts.begin(), counts.end(), 0);
            for (uint32_t row : order) ++counts[digit(row) + 1];
            if (std::any_of(counts.begin(), counts.end(), [&](size_t c) { return c == rows; }))
                continue;
            std::partial_sum(counts.begin(), counts.end(), counts.begin());
            for (uint32_t row : order) next[counts[digit(row)]++] = row;
            order.swap(next);
        }
    }
    return order;
}

}  // namespace Vorpa
