// The stored (non-default) values of one identifier, in ascending tuple order.
#ifndef VORPA_SIM_VALUE_STORE_H
#define VORPA_SIM_VALUE_STORE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorpasim {

// A tuple of element numbers packed big-endian, four bytes a position, so that byte order is
// ascending tuple order and tuples of up to three positions stay in the string's own buffer.
class TupleKey {
  public:
    static std::string pack(const int* tuple, int dimension) {
        std::string key(static_cast<size_t>(dimension) * 4, '\0');
        for (int i = 0; i < dimension; ++i) {
            const auto element = static_cast<uint32_t>(tuple[i]);
            key[4 * i] = static_cast<char>(element >> 24);
            key[4 * i + 1] = static_cast<char>(element >> 16);
            key[4 * i + 2] = static_cast<char>(element >> 8);
            key[4 * i + 3] = static_cast<char>(element);
        }
        return key;
    }
    static void unpack(const std::string& key, int* tuple) {
        for (size_t i = 0; i < key.size() / 4; ++i) {
            const auto byte = [&](size_t k) {
                return static_cast<uint32_t>(static_cast<unsigned char>(key[4 * i + k]));
            };
            tuple[i] = static_cast<int>(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
        }
    }
};

// T is double for every numeric and element-valued identifier, std::wstring for strings.
//
// Values live in a map in tuple order. Writes in ascending order go straight to its end;
// writes out of order are collected and merged in one sorted pass before the next read,
// so that a million values written in random order cost a sort instead of a million
// cache-missing tree descents, and the map's nodes end up in memory in iteration order.
template <class T>
class ValueStore {
    using Map = std::map<std::string, T>;

  public:
    // Where an iteration stands. The cached iterator is trusted only while the store has
    // not changed since; otherwise the position is found again from the last key.
    class Cursor {
      public:
        void reset() { m_Started = false; }

      private:
        friend class ValueStore;
        bool m_Started = false;
        std::string m_LastKey;
        uint64_t m_Version = 0;
        typename Map::const_iterator m_Next;
    };

    size_t size() const {
        settle();
        return m_Values.size();
    }
    void clear() {
        m_Values.clear();
        // A large batch should not keep its memory once merged.
        std::vector<Pending>().swap(m_Pending);
        ++m_Version;
    }

    const T* find(const std::string& key) const {
        settle();
        auto it = m_Values.find(key);
        return it == m_Values.end() ? nullptr : &it->second;
    }

    // Stores value, or removes the entry when the value is the default.
    void assign(std::string key, T value, bool isDefault) {
        ++m_Version;
        if (m_Pending.empty()) {
            if (!isDefault && (m_Values.empty() || m_Values.rbegin()->first < key)) {
                m_Values.emplace_hint(m_Values.end(), std::move(key), std::move(value));
                return;
            }
            if (isDefault && (m_Values.empty() || m_Values.rbegin()->first < key)) return;
        }
        m_Pending.push_back({std::move(key), std::move(value), isDefault});
    }

    // The entry after the cursor's, or null at the end.
    const typename Map::value_type* next(Cursor& cursor) const {
        settle();
        typename Map::const_iterator it;
        if (!cursor.m_Started) {
            it = m_Values.begin();
        } else if (cursor.m_Version == m_Version) {
            it = cursor.m_Next;
        } else {
            it = m_Values.upper_bound(cursor.m_LastKey);
        }
        cursor.m_Started = true;
        cursor.m_Version = m_Version;
        if (it == m_Values.end()) {
            cursor.m_Next = it;
            return nullptr;
        }
        cursor.m_LastKey = it->first;
        cursor.m_Next = std::next(it);
        return &*it;
    }

    const Map& entries() const {
        settle();
        return m_Values;
    }

  private:
    struct Pending {
        std::string key;
        T value;
        bool isDefault;
    };

    void settle() const {
        if (m_Pending.empty()) return;
        // Stable, so that of several writes to one tuple the last one wins.
        std::stable_sort(m_Pending.begin(), m_Pending.end(),
                         [](const Pending& a, const Pending& b) { return a.key < b.key; });
        // Many writes: one walk along the map. Few: a descent for each.
        const bool walk = m_Pending.size() * 32 >= m_Values.size();
        auto position = m_Values.begin();
        for (size_t i = 0; i < m_Pending.size(); ++i) {
            if (i + 1 < m_Pending.size() && m_Pending[i + 1].key == m_Pending[i].key) continue;
            Pending& write = m_Pending[i];
            if (walk) {
                while (position != m_Values.end() && position->first < write.key) ++position;
            } else {
                position = m_Values.lower_bound(write.key);
            }
            if (position != m_Values.end() && position->first == write.key) {
                if (write.isDefault) {
                    position = m_Values.erase(position);
                } else {
                    position->second = std::move(write.value);
                    ++position;
                }
            } else if (!write.isDefault) {
                // Inserted before `position`, which stays the next candidate.
                m_Values.emplace_hint(position, std::move(write.key), std::move(write.value));
            }
        }
        // A large batch should not keep its memory once merged.
        std::vector<Pending>().swap(m_Pending);
        ++m_Version;
    }

    mutable Map m_Values;
    mutable std::vector<Pending> m_Pending;
    mutable uint64_t m_Version = 0;
};

}  // namespace vorpasim

#endif
