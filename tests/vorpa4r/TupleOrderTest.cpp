// The order in which a write's rows go to the engine, against a plain stable sort of the same
// rows, on every road the sort takes: few rows, tuples packed into keys of up to 32 bits with
// int values or with 8-byte values, wider packed keys with 8-byte values, tuples too wide to
// pack, dimensions with and without a road of their own, rows already in order, and the
// lengths of text values moving with their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "TupleOrder.h"

namespace {

using Vorpa::CompactValue;
using Vorpa::LargeVector;
using Vorpa::TupleBuffer;

struct Shape {
    const char* name;
    size_t rows;
    size_t dimension;
    int64_t low;  // element numbers are drawn from [low, low + span)
    int64_t span;
    bool intValues;
};

struct Rows {
    TupleBuffer tuples;
    LargeVector<CompactValue> values;
};

Rows randomRows(const Shape& shape, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int64_t> element(shape.low, shape.low + shape.span - 1);
    Rows rows;
    for (size_t r = 0; r < shape.rows; ++r) {
        for (size_t i = 0; i < shape.dimension; ++i)
            rows.tuples.push_back(static_cast<int>(element(random)));
        // The row number as the value tells rows with equal tuples apart; negative ints
        // and doubles check that a value comes back whole.
        if (shape.intValues)
            rows.values.push_back(CompactValue::of(-static_cast<int>(r) - 1));
        else
            rows.values.push_back(CompactValue::of(static_cast<double>(r) + 0.25));
    }
    return rows;
}

// What the sort must give: ascending tuples, equal tuples in their given order.
Rows expectedOrder(const Rows& rows, size_t dimension) {
    const size_t n = rows.values.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int* left = &rows.tuples[a * dimension];
        const int* right = &rows.tuples[b * dimension];
        return std::lexicographical_compare(left, left + dimension, right, right + dimension);
    });
    Rows sorted;
    for (size_t row : order) {
        sorted.tuples.insert(sorted.tuples.end(), &rows.tuples[row * dimension],
                             &rows.tuples[row * dimension] + dimension);
        sorted.values.push_back(rows.values[row]);
    }
    return sorted;
}

void expectSameRows(const Rows& actual, const Rows& expected, const Shape& shape) {
    ASSERT_EQ(actual.values.size(), expected.values.size()) << shape.name;
    ASSERT_TRUE(actual.tuples == expected.tuples) << shape.name;
    for (size_t r = 0; r < actual.values.size(); ++r) {
        if (shape.intValues)
            ASSERT_EQ(actual.values[r].as<int>(), expected.values[r].as<int>())
                << shape.name << " row " << r;
        else
            ASSERT_EQ(actual.values[r].as<double>(), expected.values[r].as<double>())
                << shape.name << " row " << r;
    }
}

// Above 65,536 rows the radix roads are taken; below, a comparison sort.
const Shape kShapes[] = {
    {"few rows, two positions", 1000, 2, 1, 50, true},
    {"one position, int values", 70000, 1, 1, 100000, true},
    {"two positions, int values, many repeats", 70000, 2, 1, 40, true},
    {"two positions, double values", 70000, 2, 1, 1000, false},
    {"three positions, int values", 70000, 3, 1, 2000, true},
    {"four positions near the integer sets' offset", 70000, 4, 1073741822 - 20, 60, true},
    {"five positions, no road of its own", 70000, 5, 1, 30, true},
    {"six positions, double values", 70000, 6, 1, 12, false},
    {"int values with a key of 33 to 64 bits", 70000, 3, 1, 4000, true},
    {"double values with a key of 33 to 64 bits", 70000, 3, 1, 4000, false},
    {"tuples too wide to pack into 64 bits", 70000, 3, 1, 2000000000, false},
    {"element numbers over the whole positive range", 70000, 2, 1, 2147483647, true},
    // Rows beyond the caches whose keys need three passes go by their top bits first.
    {"top bits first: a key of 24 bits, double values", 1000000, 2, 1, 4096, false},
    {"top bits first: a key of 24 bits, int values", 1100000, 2, 1, 4096, true},
    {"top bits first: a key of 33 to 64 bits", 1000000, 3, 1, 4000, false},
};

TEST(TupleOrder, MatchesAStableSortOnEveryRoad) {
    for (const Shape& shape : kShapes) {
        Rows rows = randomRows(shape, 17);
        const Rows expected = expectedOrder(rows, shape.dimension);
        Vorpa::arrangeTuples(rows.tuples, shape.dimension, rows.values, shape.intValues);
        expectSameRows(rows, expected, shape);
    }
}

// A text value's length travels with its row on every road a write of texts takes (its
// values are pointers, 8 bytes as doubles are).
TEST(TupleOrder, LengthsMoveWithTheirRows) {
    const Shape fewRows = {"few rows, 8-byte values", 1000, 2, 1, 50, false};
    const Shape packedFew = {"packed keys, a few thousand rows", 3000, 2, 1, 60, false};
    std::vector<Shape> shapes = {fewRows, packedFew};
    for (const Shape& shape : kShapes)
        if (!shape.intValues) shapes.push_back(shape);
    const auto lengthOfRow = [](double value) {
        return static_cast<uint32_t>(value) * 7u + 3u;  // any number per row
    };
    for (const Shape& shape : shapes) {
        Rows rows = randomRows(shape, 23);
        LargeVector<uint32_t> lengths;
        for (size_t r = 0; r < rows.values.size(); ++r)
            lengths.push_back(lengthOfRow(rows.values[r].as<double>()));
        const Rows expected = expectedOrder(rows, shape.dimension);
        Vorpa::arrangeTuples(rows.tuples, shape.dimension, rows.values, false, &lengths);
        expectSameRows(rows, expected, shape);
        ASSERT_EQ(lengths.size(), rows.values.size()) << shape.name;
        for (size_t r = 0; r < lengths.size(); ++r)
            ASSERT_EQ(lengths[r], lengthOfRow(rows.values[r].as<double>()))
                << shape.name << " row " << r;
    }
}

TEST(TupleOrder, RowsInOrderStayAsTheyAre) {
    for (const Shape& shape : kShapes) {
        const Rows sorted = expectedOrder(randomRows(shape, 5), shape.dimension);
        Rows rows = sorted;
        Vorpa::arrangeTuples(rows.tuples, shape.dimension, rows.values, shape.intValues);
        expectSameRows(rows, sorted, shape);
    }
}

}  // namespace
