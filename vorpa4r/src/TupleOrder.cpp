#include "TupleOrder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

namespace Vorpa {

namespace {

// Below these, the sort by comparisons. The radix sort by positions clears a table of 2^16
// counts per pass; the sort of packed keys one of at most 2^11 per 11 bits of key, which a
// few thousand rows outweigh: a write of 46,656 rows in random order spent 60 % of its time
// in comparisons.
const size_t SmallRows = 1 << 16;
const size_t SmallRowsPacked = 1 << 11;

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

// The passes below move rows by digits of at most this many bits: a pass of 12 bits writes to
// 4,096 places at once, more than the cache and the address translation keep at hand, and at
// 10^7 rows two such passes took longer than three of 8 bits.
constexpr unsigned MaxDigitBits = 11;
// Rows sorted in the cache by their low bits, after a first pass by their top bits, move by
// digits of at most this many bits: a bucket of a few thousand rows would spend more on
// clearing and summing wider counts than on moving its rows.
constexpr unsigned MaxCachedDigitBits = 8;
// Sorts that move more than this go by their top bits first (below).
constexpr size_t CachedSortBytes = size_t{8} << 20;

// A stable least-significant-digit radix sort of `count` items at `from`, by the low `bits`
// bits of keyOf(item), in as few passes of at most `maxDigitBits` as cover them; a pass in
// which all rows share a digit is skipped. The passes move the rows between `scratch`, which
// holds as many, and `to`, which may be `from`. Returns where the sorted rows are, `to` or
// `scratch`, so that a caller that can take them from either needs no copy. One read counts
// every pass's digits.
template <class Item, class KeyOf>
Item* sortByLowBits(Item* from, Item* to, Item* scratch, size_t count, unsigned bits,
                    unsigned maxDigitBits, KeyOf keyOf, std::vector<size_t>& counts) {
    const unsigned passes = (bits + maxDigitBits - 1) / maxDigitBits;
    const unsigned digitBits = passes ? (bits + passes - 1) / passes : 0;
    const uint64_t mask = (uint64_t{1} << digitBits) - 1;
    const size_t buckets = mask + 1;
    Item* current = from;
    if (passes > 0 && count > 1) {
        counts.assign(buckets * passes, 0);
        for (size_t r = 0; r < count; ++r) {
            const uint64_t key = keyOf(current[r]);
            for (unsigned p = 0; p < passes; ++p)
                ++counts[p * buckets + ((key >> (p * digitBits)) & mask)];
        }
        for (unsigned p = 0; p < passes; ++p) {
            size_t* start = &counts[p * buckets];
            if (std::find(start, start + buckets, count) != start + buckets) continue;
            size_t sum = 0;
            for (size_t d = 0; d < buckets; ++d) sum += std::exchange(start[d], sum);
            const unsigned shift = p * digitBits;
            Item* next = current == scratch ? to : scratch;
            for (size_t r = 0; r < count; ++r)
                next[start[(keyOf(current[r]) >> shift) & mask]++] = current[r];
            current = next;
        }
    }
    if (current == from && from != to) {
        std::copy(from, from + count, to);
        return to;
    }
    return current;
}

// A stable radix sort of items by the low `bits` bits of keyOf(item). The buffers are left
// uninitialised: zeroing millions of items first would cost as much as a pass.
//
// Rows that outgrow the caches and need three passes or more (10^7 rows over sets of 10^4 and
// 10^3 labels: a key of 24 bits) first go into buckets by their key's top bits, one pass
// through memory; each bucket, a few thousand rows, is then sorted by the remaining bits
// while it stays in the cache, where three passes through all the rows took 1.5 times as
// long as two and made 10 times the rows cost more than 11 times the time.
template <class Item, class KeyOf>
void radixSort(LargeVector<Item>& items, size_t rows, unsigned bits, KeyOf keyOf) {
    std::vector<size_t> counts;
    if (bits <= 2 * MaxDigitBits || rows * sizeof(Item) <= CachedSortBytes) {
        LargeVector<Item> scratch(rows);
        if (sortByLowBits(items.data(), items.data(), scratch.data(), rows, bits, MaxDigitBits,
                          keyOf, counts) == scratch.data())
            items.swap(scratch);
        return;
    }
    const unsigned lowBits = bits - MaxDigitBits;
    const size_t buckets = size_t{1} << MaxDigitBits;
    std::vector<size_t> starts(buckets + 1);
    for (size_t r = 0; r < rows; ++r) ++starts[((keyOf(items[r]) >> lowBits) & (buckets - 1)) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    LargeVector<Item> bucketed(rows);
    std::vector<size_t> place(starts.begin(), starts.end() - 1);
    for (size_t r = 0; r < rows; ++r)
        bucketed[place[(keyOf(items[r]) >> lowBits) & (buckets - 1)]++] = items[r];
    size_t largest = 0;
    for (size_t b = 0; b < buckets; ++b) largest = std::max(largest, starts[b + 1] - starts[b]);
    LargeVector<Item> scratch(largest);
    for (size_t b = 0; b < buckets; ++b) {
        const size_t count = starts[b + 1] - starts[b];
        Item* to = items.data() + starts[b];
        const Item* sorted = sortByLowBits(bucketed.data() + starts[b], to, scratch.data(), count,
                                           lowBits, MaxCachedDigitBits, keyOf, counts);
        if (sorted != to) std::copy(sorted, sorted + count, to);
    }
}

// The range of element numbers at each position of the tuples, and the packing of a tuple
// into one number in the same order. Fixed is the dimension when it is one of the usual few,
// so that the loops over positions unroll and the ranges being found stay in registers, or 0
// for any dimension.
template <size_t Fixed>
class PackedTuples {
  public:
    PackedTuples(const TupleBuffer& tuples, size_t dimension, size_t rows)
        : m_Low(dimension), m_Width(dimension) {
        std::vector<int> high(dimension);
        if constexpr (Fixed != 0) {
            std::array<int, Fixed> low, top;
            low.fill(INT_MAX);
            top.fill(INT_MIN);
            for (size_t r = 0; r < rows; ++r)
                for (size_t i = 0; i < Fixed; ++i) {
                    low[i] = std::min(low[i], tuples[r * Fixed + i]);
                    top[i] = std::max(top[i], tuples[r * Fixed + i]);
                }
            std::copy(low.begin(), low.end(), m_Low.begin());
            std::copy(top.begin(), top.end(), high.begin());
        } else {
            for (size_t i = 0; i < dimension; ++i) {
                int low = INT_MAX, top = INT_MIN;
                for (size_t r = 0; r < rows; ++r) {
                    low = std::min(low, tuples[r * dimension + i]);
                    top = std::max(top, tuples[r * dimension + i]);
                }
                m_Low[i] = low;
                high[i] = top;
            }
        }
        for (size_t i = 0; i < dimension; ++i) {
            const auto span = static_cast<uint64_t>(int64_t{high[i]} - m_Low[i]);
            m_Width[i] = 64 - static_cast<unsigned>(__builtin_clzll(span | 1));
            m_Bits += m_Width[i];
        }
    }

    unsigned bits() const { return m_Bits; }

    uint64_t pack(const int* tuple) const {
        uint64_t key = 0;
        for (size_t i = 0; i < positions(); ++i)
            key = (key << m_Width[i]) | static_cast<uint64_t>(int64_t{tuple[i]} - m_Low[i]);
        return key;
    }
    void unpack(uint64_t key, int* tuple) const {
        for (size_t i = positions(); i-- > 0;) {
            // A width is at most 32 bits: element numbers are ints.
            const uint64_t offset = key & ((uint64_t{1} << m_Width[i]) - 1);
            tuple[i] = static_cast<int>(static_cast<int64_t>(offset) + m_Low[i]);
            key >>= m_Width[i];
        }
    }

  private:
    size_t positions() const { return Fixed != 0 ? Fixed : m_Low.size(); }

    std::vector<int> m_Low;
    std::vector<unsigned> m_Width;  // in bits
    unsigned m_Bits = 0;            // of all positions together
};

// Each position's element numbers span a range; when the ranges' widths in bits add up to
// 64 or fewer, which they do for sets of any usual size, a tuple packs into one number in
// the same order, and a radix sort reads the rows once per digit, in sequence, instead of
// reaching into the tuples at every row of every pass. The values travel with their keys:
// fetching each value from its old row afterwards would cost a cache miss per row once the
// rows outgrow the cache, a quarter of a write of 10^7 rows. The sorted keys give back the
// tuples. False, and nothing changed, when the tuples do not fit.
template <size_t Fixed>
bool sortAsPackedKeys(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values,
                      bool intValues, LargeVector<uint32_t>* lengths) {
    const size_t rows = values.size();
    const PackedTuples<Fixed> packing(tuples, dimension, rows);
    if (packing.bits() > 64) return false;

    // Texts move with their lengths, which the write then hands the engine without measuring
    // each text again; a key of 32 bits or fewer and the length share 8 bytes, 16 a row with
    // the text.
    if (lengths) {
        const auto sortTexts = [&](auto keyed) {
            using KeyedText = decltype(keyed);
            LargeVector<KeyedText> items(rows);
            for (size_t r = 0; r < rows; ++r) {
                items[r].key =
                    static_cast<decltype(keyed.key)>(packing.pack(&tuples[r * dimension]));
                items[r].length = (*lengths)[r];
                items[r].value = values[r];
            }
            radixSort(items, rows, packing.bits(),
                      [](const KeyedText& item) { return uint64_t{item.key}; });
            for (size_t r = 0; r < rows; ++r) {
                packing.unpack(items[r].key, &tuples[r * dimension]);
                values[r] = items[r].value;
                (*lengths)[r] = items[r].length;
            }
        };
        struct NarrowKeyedText {
            uint32_t key;
            uint32_t length;
            CompactValue value;
        };
        struct KeyedText {
            uint64_t key;
            CompactValue value;
            uint32_t length;
        };
        if (packing.bits() <= 32)
            sortTexts(NarrowKeyedText{});
        else
            sortTexts(KeyedText{});
        return true;
    }

    // An int value and a key of 32 bits or fewer share one number: every pass then moves
    // half the memory, and int values are what a write of numbers moves fastest otherwise.
    if (intValues && packing.bits() <= 32) {
        LargeVector<uint64_t> items(rows);
        for (size_t r = 0; r < rows; ++r)
            items[r] = packing.pack(&tuples[r * dimension]) << 32 |
                       static_cast<uint32_t>(values[r].as<int>());
        radixSort(items, rows, packing.bits(), [](uint64_t item) { return item >> 32; });
        for (size_t r = 0; r < rows; ++r) {
            packing.unpack(items[r] >> 32, &tuples[r * dimension]);
            values[r] = CompactValue::of(static_cast<int>(static_cast<uint32_t>(items[r])));
        }
        return true;
    }

    // A key of 32 bits or fewer beside an 8-byte value takes 12 bytes a row instead of 16:
    // the sort's two buffers of keyed rows then hold less than the tuples and values beside
    // them, and a write of doubles over two sets needs less than twice its frame's memory at
    // its peak (2.1 times with 16 bytes).
    if (packing.bits() <= 32) {
        struct KeyedNarrow {
            uint32_t key;
            uint32_t value[2];
        };
        static_assert(sizeof(KeyedNarrow) == 12, "a narrow keyed row packs into 12 bytes");
        LargeVector<KeyedNarrow> items(rows);
        for (size_t r = 0; r < rows; ++r) {
            KeyedNarrow& item = items[r];
            item.key = static_cast<uint32_t>(packing.pack(&tuples[r * dimension]));
            const uint64_t bytes = values[r].as<uint64_t>();
            std::memcpy(item.value, &bytes, sizeof bytes);
        }
        radixSort(items, rows, packing.bits(), [](const KeyedNarrow& item) { return item.key; });
        for (size_t r = 0; r < rows; ++r) {
            packing.unpack(items[r].key, &tuples[r * dimension]);
            uint64_t bytes;
            std::memcpy(&bytes, items[r].value, sizeof bytes);
            values[r] = CompactValue::of(bytes);
        }
        return true;
    }

    struct Keyed {
        uint64_t key;
        CompactValue value;
    };
    LargeVector<Keyed> items(rows);
    for (size_t r = 0; r < rows; ++r) items[r] = {packing.pack(&tuples[r * dimension]), values[r]};
    radixSort(items, rows, packing.bits(), [](const Keyed& item) { return item.key; });
    for (size_t r = 0; r < rows; ++r) {
        packing.unpack(items[r].key, &tuples[r * dimension]);
        values[r] = items[r].value;
    }
    return true;
}

bool sortAsPackedKeys(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values,
                      bool intValues, LargeVector<uint32_t>* lengths) {
    switch (dimension) {
        case 1:
            return sortAsPackedKeys<1>(tuples, dimension, values, intValues, lengths);
        case 2:
            return sortAsPackedKeys<2>(tuples, dimension, values, intValues, lengths);
        case 3:
            return sortAsPackedKeys<3>(tuples, dimension, values, intValues, lengths);
        case 4:
            return sortAsPackedKeys<4>(tuples, dimension, values, intValues, lengths);
        default:
            return sortAsPackedKeys<0>(tuples, dimension, values, intValues, lengths);
    }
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

void arrangeTuples(TupleBuffer& tuples, size_t dimension, LargeVector<CompactValue>& values,
                   bool intValues, LargeVector<uint32_t>* lengths) {
    const size_t rows = values.size();
    if (dimension == 0 || inAscendingOrder(tuples, dimension, rows)) return;
    if (rows >= SmallRowsPacked && sortAsPackedKeys(tuples, dimension, values, intValues, lengths))
        return;
    const LargeVector<uint32_t> order = rows < SmallRows
                                            ? comparisonSort(tuples, dimension, rows)
                                            : radixSortByPositions(tuples, dimension, rows);
    applyOrder(tuples, dimension, order);
    applyOrder(values, 1, order);
    if (lengths) applyOrder(*lengths, 1, order);
}

}  // namespace Vorpa
