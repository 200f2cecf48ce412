// The stored (non-default) values of one identifier, in ascending tuple order.
#ifndef VORPA_SIM_VALUE_STORE_H
#define VORPA_SIM_VALUE_STORE_H

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "SortedBlocks.h"
#include "Tuple.h"

namespace vorpasim {

// T is double for every numeric and element-valued identifier, std::wstring for strings;
// values read as View, a number or a view of a text's characters, valid until the store
// changes.
//
// Writes in ascending order go straight to the end. Writes out of order are collected and
// merged before the next read: a few by a search and an insertion each, many in one pass
// over the store, so that a million values written in random order cost a sort instead of
// a million insertions.
template <class T>
class ValueStore {
    using Position = typename SortedBlocks<T>::Position;

  public:
    using View = typename SortedBlocks<T>::View;

    // A stored value and its tuple, valid until the store changes; none past the end.
    struct Entry {
        const int* tuple = nullptr;
        View value{};
        bool found = false;
        explicit operator bool() const { return found; }
    };

    // Where an iteration stands. The cached position is trusted only while the store has not
    // changed since; otherwise the place is found again from the last tuple delivered.
    class Cursor {
      public:
        void reset() { m_Started = m_Delivered = false; }

      private:
        friend class ValueStore;
        bool m_Started = false;
        bool m_Delivered = false;
        uint64_t m_Version = 0;
        Position m_Next{0, 0};
        std::vector<int> m_LastTuple;
    };

    // Tuples have this many positions from now on; forgets every value.
    void setDimension(int dimension) {
        m_Entries = SortedBlocks<T>(dimension);
        m_Pending = Pending();
        ++m_Version;
    }
    int dimension() const { return m_Entries.dimension(); }

    size_t size() const {
        settle();
        return m_Entries.size();
    }

    // Keeps the memory for the values written next, up to the next read or releaseSpares,
    // which free what they did not take: an emptied identifier is mostly filled again at
    // once, but may stay empty.
    void clear() {
        m_Entries.clearKeepingBlocks();
        m_Pending = Pending();
        ++m_Version;
    }
    // Frees what clear kept that the values written since did not take.
    void releaseSpares() noexcept { m_Entries.releaseSpares(); }

    std::optional<View> find(const int* tuple) const {
        settle();
        const Position at = m_Entries.lowerBound(tuple);
        if (!m_Entries.holds(at, tuple)) return std::nullopt;
        return m_Entries.value(at);
    }

    // Stores value at tuple (dimension() element numbers), or removes the entry when the
    // value is the default.
    void assign(const int* tuple, View value, bool isDefault) {
        ++m_Version;
        if (m_Pending.count() == 0 &&
            (m_Entries.size() == 0 || tupleLess(m_Entries.lastTuple(), tuple, dimension()))) {
            if (!isDefault) m_Entries.append(tuple, value);
            return;
        }
        m_Pending.add(tuple, dimension(), value, isDefault);
    }

    // The entry after the cursor's, or an empty entry at the end.
    Entry next(Cursor& cursor) const {
        Entry entry;
        nextMany(cursor, 1, [&](const int* tuple, View value) { entry = {tuple, value, true}; });
        return entry;
    }

    // Calls visit(tuple, value) for the entries after the cursor's, at most `most` of them,
    // and returns how many; the cursor then stands at the last of them.
    template <class Visit>
    size_t nextMany(Cursor& cursor, size_t most, Visit visit) const {
        settle();
        Position at{0, 0};
        if (cursor.m_Started && cursor.m_Version == m_Version) {
            at = cursor.m_Next;
        } else if (cursor.m_Started && cursor.m_Delivered) {
            const int* last = cursor.m_LastTuple.data();
            at = m_Entries.lowerBound(last);
            if (m_Entries.holds(at, last)) at = m_Entries.after(at);
        }
        cursor.m_Started = true;
        cursor.m_Version = m_Version;
        size_t delivered = 0;
        const int* last = nullptr;
        for (; delivered < most && !m_Entries.atEnd(at); ++delivered) {
            last = m_Entries.tuple(at);
            visit(last, m_Entries.value(at));
            at = m_Entries.after(at);
        }
        cursor.m_Next = at;
        // Only the last tuple delivered is kept, for finding the place again should the
        // store change before the next call.
        if (delivered > 0) {
            cursor.m_LastTuple.assign(last, last + dimension());
            cursor.m_Delivered = true;
        }
        return delivered;
    }

    // Calls visit(tuple, value) for every entry in ascending tuple order.
    template <class Visit>
    void forEach(Visit visit) const {
        settle();
        m_Entries.forEach(visit);
    }

  private:
    // Writes waiting to be merged: first in the order made, then, once settling, sorted.
    class Pending {
      public:
        size_t count() const { return m_Order.empty() ? m_Values.size() : m_Order.size(); }
        // Out of memory it adds nothing.
        void add(const int* tuple, int dimension, View value, bool isDefault) {
            m_Dimension = dimension;
            m_Tuples.insert(m_Tuples.end(), tuple, tuple + dimension);
            try {
                m_IsDefault.push_back(isDefault);
                m_Values.push_back(value);
            } catch (...) {
                m_Tuples.resize(m_Tuples.size() - static_cast<size_t>(dimension));
                if (m_IsDefault.size() > m_Values.size()) m_IsDefault.pop_back();
                throw;
            }
        }

        // From now on the writes are seen in ascending tuple order, and of several writes to
        // one tuple only the last.
        void sortLastPerTuple() {
            struct Write {
                uint64_t head;
                size_t index;
            };
            std::vector<Write> writes(m_Values.size());
            for (size_t i = 0; i < writes.size(); ++i)
                writes[i] = {tupleHead(written(i), m_Dimension), i};
            // Positions past the head are compared only where heads are equal.
            const int tailLength = std::max(m_Dimension - kTupleHeadPositions, 0);
            const auto tail = [&](const Write& write) {
                return written(write.index) + kTupleHeadPositions;
            };
            const auto sameTuple = [&](const Write& a, const Write& b) {
                return a.head == b.head &&
                       (tailLength == 0 || tupleEqual(tail(a), tail(b), tailLength));
            };
            // Writes to one tuple stay in the order made.
            std::sort(writes.begin(), writes.end(), [&](const Write& a, const Write& b) {
                if (a.head != b.head) return a.head < b.head;
                if (tailLength > 0 && !tupleEqual(tail(a), tail(b), tailLength))
                    return tupleLess(tail(a), tail(b), tailLength);
                return a.index < b.index;
            });
            // Built aside, so that running out of memory leaves the order as it was.
            std::vector<size_t> order;
            order.reserve(writes.size());
            for (size_t i = 0; i < writes.size(); ++i)
                if (i + 1 == writes.size() || !sameTuple(writes[i], writes[i + 1]))
                    order.push_back(writes[i].index);
            m_Order.swap(order);
        }
        const int* tuple(size_t i) const { return written(m_Order[i]); }
        bool isDefault(size_t i) const { return m_IsDefault[m_Order[i]] != 0; }
        View value(size_t i) const { return m_Values[m_Order[i]]; }

      private:
        const int* written(size_t write) const {
            return m_Tuples.data() + write * static_cast<size_t>(m_Dimension);
        }

        int m_Dimension = 0;
        std::vector<int> m_Tuples;
        typename ColumnOf<T>::Type m_Values;
        std::vector<char> m_IsDefault;
        std::vector<size_t> m_Order;
    };

    // Out of memory, the writes stay pending, some of them applied already, and the next read
    // applies them all again: a write sets its tuple's value, so applying it twice is applying
    // it once.
    void settle() const {
        if (m_Pending.count() == 0) {
            m_Entries.releaseSpares();
            return;
        }
        m_Pending.sortLastPerTuple();
        // Cursors find their place again from here on, however far the writes got.
        ++m_Version;
        // Many writes: one pass over the store, which moves every entry. Few: a search and an
        // insertion each, which moves half a block on average.
        if (m_Pending.count() * (SortedBlocks<T>::kBlockCapacity / 2) >= m_Entries.size()) {
            m_Entries.merge(m_Pending);
        } else {
            for (size_t i = 0; i < m_Pending.count(); ++i) applyOne(i);
        }
        // A large batch should not keep its memory once merged.
        m_Pending = Pending();
        m_Entries.releaseSpares();
    }

    void applyOne(size_t i) const {
        const int* tuple = m_Pending.tuple(i);
        const Position at = m_Entries.lowerBound(tuple);
        if (m_Entries.holds(at, tuple)) {
            if (m_Pending.isDefault(i))
                m_Entries.erase(at);
            else
                m_Entries.replace(at, m_Pending.value(i));
        } else if (!m_Pending.isDefault(i)) {
            m_Entries.insert(at, tuple, m_Pending.value(i));
        }
    }

    // Settling changes no value a caller can see, so reads that settle stay const.
    mutable SortedBlocks<T> m_Entries;
    mutable Pending m_Pending;
    mutable uint64_t m_Version = 0;
};

}  // namespace vorpasim

#endif
