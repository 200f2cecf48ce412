// The engine's value store on its own, at sizes that span many of its blocks: every state it
// reaches is compared with a plain ordered map holding the same writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "AllocationFailure.h"
#include "ValueStore.h"

namespace simtest {
namespace {

using vorpasim::ValueStore;
using Tuple = std::vector<int>;
constexpr size_t kNumberBlock = vorpasim::SortedBlocks<double>::kBlockCapacity;
constexpr size_t kTextBlock = vorpasim::SortedBlocks<std::wstring>::kBlockCapacity;

// A store and the ordered map it must agree with.
template <class T>
class Modelled {
  public:
    explicit Modelled(int dimension) : m_Dimension(dimension) { m_Store.setDimension(dimension); }

    void write(const Tuple& tuple, const T& value) {
        m_Store.assign(tuple.data(), value, value == T());
        remember(tuple, value);
    }

    // As write, with the store's allocations counted by `failure`: a write that the store
    // refused for want of memory is not remembered.
    bool write(const Tuple& tuple, const T& value, AllocationFailure& failure) {
        if (!failure.counting([&] { m_Store.assign(tuple.data(), value, value == T()); }))
            return false;
        remember(tuple, value);
        return true;
    }

    // Every entry, in the store's order, equals the model's, seen by a walk over all
    // entries and by a cursor alike.
    void expectAgreement() const {
        std::vector<std::pair<Tuple, T>> walked, iterated;
        m_Store.forEach([&](const int* tuple, typename ValueStore<T>::View value) {
            walked.emplace_back(Tuple(tuple, tuple + m_Dimension), T(value));
        });
        typename ValueStore<T>::Cursor cursor;
        while (const auto entry = m_Store.next(cursor))
            iterated.emplace_back(Tuple(entry.tuple, entry.tuple + m_Dimension), T(entry.value));
        const std::vector<std::pair<Tuple, T>> expected(m_Model.begin(), m_Model.end());
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(iterated, expected);
        EXPECT_EQ(m_Store.size(), m_Model.size());
    }

    void expectFound(const Tuple& tuple) const {
        const auto found = m_Store.find(tuple.data());
        const auto expected = m_Model.find(tuple);
        if (expected == m_Model.end()) {
            EXPECT_FALSE(found) << "tuple " << ::testing::PrintToString(tuple);
        } else {
            ASSERT_TRUE(found) << "tuple " << ::testing::PrintToString(tuple);
            EXPECT_EQ(T(*found), expected->second);
        }
    }

    void clear() {
        m_Store.clear();
        m_Model.clear();
    }

    ValueStore<T>& store() { return m_Store; }
    const std::map<Tuple, T>& model() const { return m_Model; }

  private:
    void remember(const Tuple& tuple, const T& value) {
        if (value == T())
            m_Model.erase(tuple);
        else
            m_Model[tuple] = value;
    }

    int m_Dimension;
    ValueStore<T> m_Store;
    std::map<Tuple, T> m_Model;
};

// Tuples numbered in ascending order: position i of tuple n is digit i of n in base `base`,
// plus one (element numbers start at 1).
Tuple tupleNumber(long n, int dimension, int base) {
    Tuple tuple(dimension);
    for (int i = dimension - 1; i >= 0; --i) {
        tuple[i] = static_cast<int>(n % base) + 1;
        n /= base;
    }
    return tuple;
}

std::wstring textOf(long n) { return L"text " + std::to_wstring(n); }

// Ascending writes, then batches of random writes of every size (some defaults, many to a
// tuple already written in the same batch), each settled by a read; over every dimension
// the store supports in practice, scalars and beyond the benchmark's 4-D.
TEST(ValueStoreTest, RandomBatchesAgreeWithAnOrderedMapInEveryDimension) {
    struct Case {
        int dimension;
        int base;  // labels per position
    };
    for (const Case& c : {Case{0, 1}, Case{1, 5000}, Case{2, 90}, Case{4, 9}, Case{7, 4}}) {
        SCOPED_TRACE("dimension " + std::to_string(c.dimension));
        long tuples = 1;
        for (int i = 0; i < c.dimension; ++i) tuples *= c.base;
        Modelled<double> numbers(c.dimension);
        Modelled<std::wstring> texts(c.dimension);
        for (long n = 0; n < tuples; n += 2) {
            numbers.write(tupleNumber(n, c.dimension, c.base), n + 1.0);
            texts.write(tupleNumber(n, c.dimension, c.base), textOf(n));
        }
        numbers.expectAgreement();
        texts.expectAgreement();
        std::mt19937 random(static_cast<unsigned>(c.dimension) * 7919u + 1u);
        std::uniform_int_distribution<long> anyTuple(0, tuples - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        for (const size_t batch : {size_t{1}, size_t{7}, size_t{40}, size_t{300}, 3 * kNumberBlock,
                                   size_t{2}, size_t{20000}, size_t{150}}) {
            for (size_t w = 0; w < batch; ++w) {
                const long n = anyTuple(random);
                const bool isDefault = percent(random) < 25;
                const Tuple tuple = tupleNumber(n, c.dimension, c.base);
                numbers.write(tuple, isDefault ? 0.0 : static_cast<double>(w + 1));
                texts.write(tuple, isDefault ? std::wstring() : textOf(static_cast<long>(w)));
            }
            numbers.expectAgreement();
            texts.expectAgreement();
            for (int probe = 0; probe < 50; ++probe) {
                const Tuple tuple = tupleNumber(anyTuple(random), c.dimension, c.base);
                numbers.expectFound(tuple);
                texts.expectFound(tuple);
            }
        }
    }
}

// Full blocks written in order, then single insertions at and around each block boundary,
// at the very front and past the end: each insertion into a full block splits it.
TEST(ValueStoreTest, InsertionsAtBlockBoundariesSplitBlocksInOrder) {
    for (const size_t entries :
         {kNumberBlock - 1, kNumberBlock, kNumberBlock + 1, 3 * kNumberBlock}) {
        SCOPED_TRACE("entries " + std::to_string(entries));
        Modelled<double> store(1);
        // Even element numbers, so that odd ones fall between any two entries.
        for (size_t i = 1; i <= entries; ++i) store.write({static_cast<int>(2 * i)}, i);
        store.expectAgreement();
        std::vector<int> inserts = {1, static_cast<int>(2 * entries + 1)};
        for (size_t boundary = kNumberBlock; boundary <= entries + 1; boundary += kNumberBlock)
            for (const int around : {-3, -1, 1, 3})
                inserts.push_back(static_cast<int>(2 * boundary) + around);
        // A read after each write takes the single-write road every time.
        for (const int element : inserts) {
            store.write({element}, -element);
            store.expectFound({element});
            store.expectFound({element + 1});
        }
        store.expectAgreement();
        // And again until the first block has split many times over.
        for (int element = 3; element < 2 * static_cast<int>(kNumberBlock); element += 4) {
            store.write({element}, element);
            store.expectFound({element - 1});
        }
        store.expectAgreement();
    }
}

// Removing every entry of a block, one read at a time, leaves no empty block behind to be
// searched or iterated: its neighbours are still found, the gap fills again, and after
// the last block is gone too, writes in ascending order go on from the new last entry.
TEST(ValueStoreTest, RemovingABlocksEveryEntryKeepsItsNeighboursReachable) {
    Modelled<std::wstring> store(2);
    const int rows = static_cast<int>((4 * kTextBlock + 99) / 100);
    for (int a = 1; a <= rows; ++a)
        for (int b = 1; b <= 100; ++b) store.write({a, b}, textOf(a * 1000 + b));
    // The second block, from the front and from the back alternately.
    std::vector<Tuple> block;
    for (size_t i = kTextBlock; i < 2 * kTextBlock; ++i)
        block.push_back({static_cast<int>(i / 100) + 1, static_cast<int>(i % 100) + 1});
    for (size_t left = 0, right = block.size(); left < right;) {
        const Tuple& tuple = (left % 2 == 0) ? block[left++] : block[--right];
        store.write(tuple, L"");
        store.expectFound(tuple);
    }
    store.expectFound(tupleNumber(static_cast<long>(kTextBlock) - 1, 2, 100));
    store.expectFound(tupleNumber(2 * static_cast<long>(kTextBlock), 2, 100));
    store.expectAgreement();
    for (const Tuple& tuple : block) {
        store.write(tuple, L"back");
        store.expectFound(tuple);
    }
    store.expectAgreement();
    const long entries = rows * 100;
    const long lastFull = entries / static_cast<long>(kTextBlock) * static_cast<long>(kTextBlock);
    for (long n = entries - 1; n >= lastFull - static_cast<long>(kTextBlock); --n) {
        store.write(tupleNumber(n, 2, 100), L"");
        store.expectFound(tupleNumber(n, 2, 100));
    }
    store.expectAgreement();
    for (long n = lastFull - static_cast<long>(kTextBlock); n < entries + 300; ++n)
        store.write(tupleNumber(n, 2, 100), L"again");
    store.expectAgreement();
}

// A batch large enough to be merged in one pass, writing most tuples several times across
// the whole store: the last write to each tuple holds, a final default removes it.
TEST(ValueStoreTest, TheLastOfSeveralWritesToATupleWinsInAMergedBatch) {
    Modelled<double> store(2);
    for (int a = 1; a <= 50; ++a)
        for (int b = 1; b <= 100; ++b) store.write({a, b}, a * 1000 + b);
    std::mt19937 random(99);
    std::uniform_int_distribution<int> a(1, 60), b(1, 100), percent(0, 99);
    for (int w = 0; w < 20000; ++w) {
        const bool isDefault = percent(random) < 30;
        store.write({a(random), b(random)}, isDefault ? 0.0 : w + 1.0);
    }
    store.expectAgreement();
}

// The iteration goes on after the last tuple it delivered, whatever changed meanwhile:
// insertions before and after it, removal of the entries it would have delivered next,
// whole blocks emptied, large merges.
TEST(ValueStoreTest, ACursorResumesAfterItsLastTupleAcrossBlockChanges) {
    Modelled<double> store(1);
    const int span = static_cast<int>(16 * kNumberBlock);
    for (int element = 2; element <= span; element += 2) store.write({element}, element);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> anyElement(1, span + 10), change(0, 19);
    ValueStore<double>::Cursor cursor;
    int last = 0;
    int delivered = 0;
    for (;;) {
        switch (change(random)) {
            case 0:  // a single write anywhere
                store.write({anyElement(random)}, 1.5);
                break;
            case 1:  // the next few entries go
                for (int element = last + 1; element < last + 40; ++element)
                    store.write({element}, 0.0);
                break;
            case 2:  // a batch big enough for a full merge
                for (int w = 0; w < 500; ++w) store.write({anyElement(random)}, w % 3 ? 2.5 : 0.0);
                break;
            default:  // no change: the cached position is used
                break;
        }
        const auto entry = store.store().next(cursor);
        const auto expected = store.model().upper_bound({last});
        if (expected == store.model().end()) {
            EXPECT_FALSE(entry);
            break;
        }
        ASSERT_TRUE(entry) << "after " << last;
        ASSERT_EQ(entry.tuple[0], expected->first[0]) << "after " << last;
        EXPECT_EQ(entry.value, expected->second);
        last = entry.tuple[0];
        ++delivered;
    }
    // The walk crossed many blocks.
    EXPECT_GT(delivered, static_cast<int>(2 * kNumberBlock));
    // A reset starts over.
    cursor.reset();
    const auto first = store.store().next(cursor);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.tuple[0], store.model().begin()->first[0]);
}

TEST(ValueStoreTest, ClearForgetsEverythingAndTheStoreFillsAgain) {
    Modelled<std::wstring> store(3);
    for (int i = 0; i < 3000; ++i) store.write({i % 17 + 1, i % 13 + 1, i + 1}, textOf(i));
    store.clear();
    store.expectAgreement();
    ValueStore<std::wstring>::Cursor cursor;
    EXPECT_FALSE(store.store().next(cursor));
    for (int i = 3000; i > 0; --i) store.write({i, 1, 1}, textOf(i));
    store.expectAgreement();
}

// An emptied store's blocks are filled again by the writes that follow before any read:
// in tuple order, in any order, with texts longer or shorter than the blocks held, and
// fewer of them than before.
TEST(ValueStoreTest, WritesAfterAClearFillTheOldBlocksAndKeepNothingOfTheirValues) {
    Modelled<std::wstring> store(2);
    std::mt19937 random(7);
    const auto textOfLength = [](int i, size_t length) {
        std::wstring text = textOf(i);
        text.resize(length, L'x');
        return text;
    };
    for (const size_t length : {size_t{1000}, size_t{3}, size_t{40}}) {
        SCOPED_TRACE("texts of " + std::to_string(length) + " characters");
        for (const bool inOrder : {true, false}) {
            store.clear();
            std::vector<int> rows(20 * kTextBlock - length % 7);
            std::iota(rows.begin(), rows.end(), 1);
            if (!inOrder) std::shuffle(rows.begin(), rows.end(), random);
            for (const int row : rows)
                store.write({row / 50 + 1, row % 50 + 1}, textOfLength(row, length));
            store.expectAgreement();
        }
    }
}

// Running out of memory at any allocation of a batch of writes, or of the read that settles
// them, loses no value and half-writes none: once memory is back, the store holds every write
// it accepted, and a cursor started before goes on after the last tuple it delivered.
template <class T>
void expectNoLossRunningOutOfMemory(size_t batch, T (*valueOf)(long)) {
    for (long count = 1;; ++count) {
        SCOPED_TRACE("allocation " + std::to_string(count) + " fails");
        Modelled<T> store(2);
        // Even element numbers in the second position, so that odd ones fall between entries
        // of full blocks.
        for (int a = 1; a <= 30; ++a)
            for (int b = 2; b <= 200; b += 2) store.write({a, b}, valueOf(a * 1000 + b));
        typename ValueStore<T>::Cursor cursor;
        Tuple last;
        for (int i = 0; i < 100; ++i) {
            const auto entry = store.store().next(cursor);
            last.assign(entry.tuple, entry.tuple + 2);
        }
        std::mt19937 random(static_cast<unsigned>(count));
        std::uniform_int_distribution<int> a(1, 31), b(1, 201), percent(0, 99);
        bool failed = false;
        {
            AllocationFailure failure(count);
            for (size_t w = 0; w < batch; ++w) {
                const Tuple tuple = {a(random), b(random)};
                store.write(tuple, percent(random) < 20 ? T() : valueOf(static_cast<long>(w) + 1),
                            failure);
            }
            failure.counting([&] { store.store().size(); });
            failed = failure.failed();
        }
        store.expectAgreement();
        std::vector<std::pair<Tuple, T>> resumed;
        while (const auto entry = store.store().next(cursor))
            resumed.emplace_back(Tuple(entry.tuple, entry.tuple + 2), T(entry.value));
        const std::vector<std::pair<Tuple, T>> expected(store.model().upper_bound(last),
                                                        store.model().end());
        EXPECT_EQ(resumed, expected);
        if (!failed || ::testing::Test::HasFailure()) break;
    }
}

double numberOf(long n) { return static_cast<double>(n); }

TEST(ValueStoreTest, RunningOutOfMemoryInAMergedBatchLosesNoValue) {
    expectNoLossRunningOutOfMemory<double>(2000, numberOf);
    expectNoLossRunningOutOfMemory<std::wstring>(2000, textOf);
}

TEST(ValueStoreTest, RunningOutOfMemoryInSingleInsertionsLosesNoValue) {
    expectNoLossRunningOutOfMemory<double>(6, numberOf);
    expectNoLossRunningOutOfMemory<std::wstring>(6, textOf);
}

}  // namespace
}  // namespace simtest
