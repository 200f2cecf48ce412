#include "TupleOrder.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>

namespace Vorpa {

namespace {

const size_t SmallRows = 1 << 16;

bool inAscendingOrder(const TupleBuffer& tuples, size_t dimension, size_t rows) {
    for (size_t r = 1; r < rows; ++r) {
        const int* previous = &tuples[(r - 1) * dimension];
        const int* current = &tuples[r * dimension];
        if (std::lexicographical_compare(current, current + dimension, previous,
                                         previous + dimension))
            return false;
    }
    return true;
}

// A stable least-significant-digit radix sort of items by the low `bits` bits of keyOf(item),
// in as few passes of at most 12 bits as cover them. The buffers are left uninitialised:
// zeroing millions of items first would cost as much as a pass.
template <class Item, class KeyOf>
void radixSort(LargeVector<Item>& items, size_t rows, unsigned bits, KeyOf keyOf) {
    const unsigned passes = (bits + 11) / 12;
    const unsigned digitBits = passes == 0 ? 0 : (bits + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << digitBits) - 1;
    LargeVector<Item> next(rows);
    std::vector<size_t> counts(mask + 2);
    for (unsigned shift = 0; shift < bits; shift += digitBits) {
        const auto digit = [&](const Item& item) { return (keyOf(item) >> shift) & mask; };
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t r = 0; r < rows; ++r) ++counts[digit(items[r]) + 1];
        std::partial_sum(counts.begin(), counts.end(), counts.begin());
        for (size_t r = 0; r < rows; ++r) next[counts[digit(items[r])]++] = items[r];
        items.swap(next);
    }
}

// Each position's element numbers span a range; when the ranges' widths in bits add up to
// 64 or fewer, which they do for sets of any usual size, a tuple packs into one number in
// the same order, and a radix sort reads the rows once per digit, in sequence, instead of
// reaching into the tuples at every row of every pass. The values travel with their keys:
// fetching each value from its old row afterwards would cost a cache miss per row once the
// rows outgrow the cache, a quarter of a write of 10^7 rows. The sorted keys give back the
// tuples. False, and nothing changed, when the tuples do not fit.
bool sortAsPackedKeys(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values) {
    const size_t rows = values.size();
    std::vector<int64_t> low(dimension, INT64_MAX);
    std::vector<int64_t> high(dimension, INT64_MIN);
    for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < dimension; ++i) {
            const int64_t element = tuples[r * dimension + i];
            low[i] = std::min(low[i], element);
            high[i] = std::max(high[i], element);
        }
    std::vector<unsigned> width(dimension);
    unsigned bits = 0;
    for (size_t i = 0; i < dimension; ++i) {
        width[i] = 64 - static_cast<unsigned>(
                            __builtin_clzll(static_cast<uint64_t>(high[i] - low[i]) | 1));
        bits += width[i];
    }
    if (bits > 64) return false;

    struct Keyed {
        uint64_t key;
        CompactValue value;
    };
    LargeVector<Keyed> items(rows);
    for (size_t r = 0; r < rows; ++r) {
        uint64_t key = 0;
        for (size_t i = 0; i < dimension; ++i)
            key = (key << width[i]) | static_cast<uint64_t>(tuples[r * dimension + i] - low[i]);
        items[r] = {key, values[r]};
    }
    radixSort(items, rows, bits, [](const Keyed& item) { return item.key; });
    for (size_t r = 0; r < rows; ++r) {
        uint64_t key = items[r].key;
        for (size_t i = dimension; i-- > 0;) {
            // A width is at most 32 bits: element numbers are ints.
            const uint64_t offset = key & ((uint64_t{1} << width[i]) - 1);
            tuples[r * dimension + i] = static_cast<int>(static_cast<int64_t>(offset) + low[i]);
            key >>= width[i];
        }
        values[r] = items[r].value;
    }
    return true;
}

// A stable radix sort of the rows, 16 bits at a time from the last position's low half to
// the first position's high half; a pass in which every row has the same digit is skipped.
// Element numbers are positive, so their order is that of their unsigned values.
LargeVector<uint32_t> radixSortByPositions(const TupleBuffer& tuples, size_t dimension,
                                           size_t rows) {
    LargeVector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    LargeVector<uint32_t> next(rows);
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

// Few rows: comparisons cost less than the radix sort's tables, which must not make a
// small write pay in proportion to the element numbers' range.
LargeVector<uint32_t> comparisonSort(const TupleBuffer& tuples, size_t dimension, size_t rows) {
    LargeVector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int* left = &tuples[a * dimension];
        const int* right = &tuples[b * dimension];
        return std::lexicographical_compare(left, left + dimension, right, right + dimension);
    });
    return order;
}

}  // namespace

void arrangeTuples(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values) {
    const size_t rows = values.size();
    if (dimension == 0 || inAscendingOrder(tuples, dimension, rows)) return;
    if (rows >= SmallRows && sortAsPackedKeys(tuples, dimension, values)) return;
    const LargeVector<uint32_t> order = rows < SmallRows
                                            ? comparisonSort(tuples, dimension, rows)
                                            : radixSortByPositions(tuples, dimension, rows);
    applyOrder(tuples, dimension, order);
    applyOrder(values, 1, order);
}

}  // namespace Vorpa
