// Entries (a tuple and a value) in ascending tuple order, without an allocation per entry.
#ifndef VORPA_SIM_SORTED_BLOCKS_H
#define VORPA_SIM_SORTED_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tuple.h"
#include "ValueColumns.h"

namespace vorpasim {

// The entries live in blocks of at most kBlockCapacity, each keeping its tuples in one flat
// array of element numbers and its values in a parallel column (ValueColumns.h), so that a
// million entries are a few thousand allocations to make and to free. An entry is found by binary
// search over the blocks' first tuples and then within one block; an insertion or removal moves the
// rest of one block, and a block that grows past its capacity splits in two. No block is empty.
template <class T>
class SortedBlocks {
    using Column = typename ColumnOf<T>::Type;

  public:
    // How a value reads: a number, or a view of a text's characters.
    using View = typename Column::View;

    // An entry's place: its block, and its index there. Past the end: {blockCount(), 0}.
    struct Position {
        size_t block;
        size_t index;
    };

    // A point insertion moves half of this many entries on average; iteration and merges
    // do not care. Texts, whose characters move with them, get smaller blocks than numbers.
    static constexpr size_t kBlockCapacity = std::is_same_v<T, double> ? 256 : 64;

    explicit SortedBlocks(int dimension = 0) : m_Dimension(dimension) {}

    int dimension() const { return m_Dimension; }
    size_t size() const { return m_Size; }
    size_t blockCount() const { return m_Blocks.size(); }
    const int* tuple(Position at) const { return m_Blocks[at.block].tuple(at.index, m_Dimension); }
    View value(Position at) const { return m_Blocks[at.block].values[at.index]; }
    void replace(Position at, View value) { m_Blocks[at.block].values.replace(at.index, value); }
    bool atEnd(Position at) const { return at.block >= m_Blocks.size(); }

    // The position after at, or the end.
    Position after(Position at) const {
        if (at.index + 1 < m_Blocks[at.block].size()) return {at.block, at.index + 1};
        return {at.block + 1, 0};
    }

    const int* lastTuple() const {
        const Block& last = m_Blocks.back();
        return last.tuple(last.size() - 1, m_Dimension);
    }

    // The first entry whose tuple is not less than tuple.
    Position lowerBound(const int* tuple) const {
        // Only the last block whose first tuple is not greater than tuple can hold it.
        auto later = std::upper_bound(
            m_Blocks.begin(), m_Blocks.end(), tuple, [&](const int* wanted, const Block& block) {
                return tupleLess(wanted, block.tuples.data(), m_Dimension);
            });
        if (later == m_Blocks.begin()) return {0, 0};
        const size_t block = static_cast<size_t>(later - m_Blocks.begin()) - 1;
        const Block& candidate = m_Blocks[block];
        size_t low = 0, high = candidate.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (tupleLess(candidate.tuple(middle, m_Dimension), tuple, m_Dimension))
                low = middle + 1;
            else
                high = middle;
        }
        return low == candidate.size() ? Position{block + 1, 0} : Position{block, low};
    }

    // Whether the entry at `at` has this tuple.
    bool holds(Position at, const int* tuple) const {
        return !atEnd(at) && tupleEqual(this->tuple(at), tuple, m_Dimension);
    }

    // Adds an entry after every other; its tuple must be greater than theirs. Out of memory
    // it adds nothing.
    void append(const int* tuple, View value) {
        // A block that a failed split left over-full takes no more.
        if (m_Blocks.empty() || m_Blocks.back().size() >= kBlockCapacity) {
            Block fresh;
            if (!m_Spare.empty()) {
                fresh = std::move(m_Spare.back());
                m_Spare.pop_back();
            } else if (!m_Blocks.empty()) {
                // Only a store that has filled a block already gets whole blocks at once, so
                // that many small identifiers stay small.
                fresh.tuples.reserve(kBlockCapacity * static_cast<size_t>(m_Dimension));
                fresh.values.reserveLike(m_Blocks.back().values);
            }
            fresh.tuples.insert(fresh.tuples.end(), tuple, tuple + m_Dimension);
            fresh.values.push_back(value);
            m_Blocks.push_back(std::move(fresh));
        } else {
            Block& last = m_Blocks.back();
            last.tuples.insert(last.tuples.end(), tuple, tuple + m_Dimension);
            try {
                last.values.push_back(value);
            } catch (...) {
                last.tuples.resize(last.tuples.size() - static_cast<size_t>(m_Dimension));
                throw;
            }
        }
        ++m_Size;
    }

    // Inserts an entry before the one at `at`, which must be lowerBound(tuple). Out of memory
    // it inserts nothing, or the entry without splitting its block.
    void insert(Position at, const int* tuple, View value) {
        if (m_Blocks.empty()) {
            append(tuple, value);
            return;
        }
        // Past a block's end (the store's end included) the entry joins that block.
        if (at.index == 0 && at.block > 0) at = {at.block - 1, m_Blocks[at.block - 1].size()};
        Block& block = m_Blocks[at.block];
        const auto first = block.tuples.begin() + static_cast<ptrdiff_t>(at.index) * m_Dimension;
        block.tuples.insert(first, tuple, tuple + m_Dimension);
        try {
            block.values.insert(at.index, value);
        } catch (...) {
            const auto inserted =
                block.tuples.begin() + static_cast<ptrdiff_t>(at.index) * m_Dimension;
            block.tuples.erase(inserted, inserted + m_Dimension);
            throw;
        }
        ++m_Size;
        if (block.size() > kBlockCapacity) split(at.block);
    }

    void erase(Position at) {
        Block& block = m_Blocks[at.block];
        const auto index = static_cast<ptrdiff_t>(at.index);
        const auto first = block.tuples.begin() + index * m_Dimension;
        block.tuples.erase(first, first + m_Dimension);
        block.values.erase(at.index);
        if (block.size() == 0) m_Blocks.erase(m_Blocks.begin() + static_cast<ptrdiff_t>(at.block));
        --m_Size;
    }

    // Merges writes in one pass: writes.count() of them, in ascending tuple order, one per
    // tuple; writes.tuple(i), writes.isDefault(i) (which removes the entry) and
    // writes.value(i). Each old block is freed as soon as it is used up, so that the
    // entries are about once in memory, not twice.
    //
    // Out of memory, the entries not yet passed are put back after those merged: every write
    // before the failing one is in, none after it, and the failing one holds either its old
    // entry or none. Writing the same writes again then completes the merge.
    template <class Writes>
    void merge(Writes& writes) {
        SortedBlocks merged(m_Dimension);
        // Room for every block the merge makes and every old one it may have to put back, so
        // that putting them back needs no memory.
        merged.m_Blocks.reserve((m_Size + writes.count()) / kBlockCapacity + 1 + m_Blocks.size());
        // Each old block used up is taken again by the merged store, whose new blocks would
        // otherwise be fresh memory while the old ones are freed.
        merged.m_Spare.reserve(m_Spare.size() + m_Blocks.size());
        std::move(m_Spare.begin(), m_Spare.end(), std::back_inserter(merged.m_Spare));
        m_Spare.clear();
        Position from{0, 0};
        const auto keepOld = [&] {
            merged.append(tuple(from), value(from));
            passOld(*this, from, merged);
        };
        try {
            for (size_t i = 0; i < writes.count(); ++i) {
                const int* written = writes.tuple(i);
                while (!atEnd(from) && tupleLess(tuple(from), written, m_Dimension)) keepOld();
                if (!writes.isDefault(i)) merged.append(written, writes.value(i));
                if (holds(from, written)) passOld(*this, from, merged);
            }
            while (!atEnd(from)) keepOld();
        } catch (...) {
            merged.takeRest(*this, from);
            std::swap(merged, *this);
            releaseSpares();
            throw;
        }
        std::swap(merged, *this);
        releaseSpares();
    }

    // Forgets every entry but keeps the blocks' memory for the entries written next, until
    // releaseSpares: an identifier emptied is mostly filled again at once, and a heap's worth
    // of blocks freed and taken back costs the faults of fresh pages every time.
    void clearKeepingBlocks() noexcept {
        for (Block& block : m_Blocks) block.clear();
        m_Spare = std::move(m_Blocks);
        m_Blocks = std::vector<Block>();
        m_Size = 0;
    }
    void releaseSpares() noexcept { m_Spare = std::vector<Block>(); }

    // Calls visit(tuple, value) for every entry in ascending tuple order.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const Block& block : m_Blocks)
            for (size_t i = 0; i < block.size(); ++i)
                visit(block.tuple(i, m_Dimension), block.values[i]);
    }

  private:
    struct Block {
        std::vector<int> tuples;
        Column values;
        size_t size() const { return values.size(); }
        void clear() noexcept {
            tuples.clear();
            values.clear();
        }
        const int* tuple(size_t index, int dimension) const {
            return tuples.data() + index * static_cast<size_t>(dimension);
        }
    };

    // Steps over an entry of a store being merged away, handing each block once passed to
    // the merged store (whose spares have room for every old block).
    static void passOld(SortedBlocks& old, Position& from, SortedBlocks& merged) noexcept {
        const Position next = old.after(from);
        if (next.block != from.block) {
            Block& used = old.m_Blocks[from.block];
            used.clear();
            merged.m_Spare.push_back(std::move(used));
        }
        from = next;
    }

    // Moves the entries of `old` from `from` on after this store's, into blocks reserved
    // already: it needs no memory.
    void takeRest(SortedBlocks& old, Position from) noexcept {
        for (size_t b = from.block; b < old.m_Blocks.size(); ++b) {
            Block& block = old.m_Blocks[b];
            if (b == from.block) {
                block.tuples.erase(
                    block.tuples.begin(),
                    block.tuples.begin() + static_cast<ptrdiff_t>(from.index) * m_Dimension);
                block.values.eraseHead(from.index);
            }
            if (block.size() == 0) continue;
            m_Size += block.size();
            m_Blocks.push_back(std::move(block));
        }
    }

    // Out of memory it changes nothing: the block is left over-full, which is harmless.
    void split(size_t full) {
        const size_t keep = m_Blocks[full].size() / 2;
        const auto cut = static_cast<ptrdiff_t>(keep);
        Block upper;
        upper.tuples.assign(m_Blocks[full].tuples.begin() + cut * m_Dimension,
                            m_Blocks[full].tuples.end());
        m_Blocks.insert(m_Blocks.begin() + static_cast<ptrdiff_t>(full) + 1, Block());
        Block& lower = m_Blocks[full];
        try {
            lower.values.moveTailTo(keep, upper.values);
        } catch (...) {
            m_Blocks.erase(m_Blocks.begin() + static_cast<ptrdiff_t>(full) + 1);
            throw;
        }
        lower.tuples.resize(keep * static_cast<size_t>(m_Dimension));
        m_Blocks[full + 1] = std::move(upper);
    }

    int m_Dimension;
    size_t m_Size = 0;
    std::vector<Block> m_Blocks;
    // Emptied blocks whose memory the next blocks take before any new.
    std::vector<Block> m_Spare;
};

}  // namespace vorpasim

#endif
