// The stored (non-default) values of one identifier, in ascending tuple order.
#ifndef VORPA_SIM_VALUE_STORE_H
#define VORPA_SIM_VALUE_STORE_H

#include <cstdint>
#include <map>
#include <string>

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

    size_t size() const { return m_Values.size(); }
    void clear() {
        m_Values.clear();
        ++m_Version;
    }

    const T* find(const std::string& key) const {
        auto it = m_Values.find(key);
        return it == m_Values.end() ? nullptr : &it->second;
    }

    // Stores value, or removes the entry when the value is the default.
    void assign(std::string key, T value, bool isDefault) {
        ++m_Version;
        if (isDefault) {
            m_Values.erase(key);
            return;
        }
        // Writers usually go in ascending order: then the end is the right place, in O(1).
        if (m_Values.empty() || m_Values.rbegin()->first < key) {
            m_Values.emplace_hint(m_Values.end(), std::move(key), std::move(value));
            return;
        }
        m_Values.insert_or_assign(std::move(key), std::move(value));
    }

    // The entry after the cursor's, or null at the end.
    const typename Map::value_type* next(Cursor& cursor) const {
        typename Map::const_iterator it;
        if (!cursor.m_Started) {
            it = m_Values.begin();
        } else if (cursor.m_Version == m_Version) {
            it = cursor.m_Next;
        } else {
            it = m_Values.upper_bound(cursor.m_LastKey);
        }
        if (it == m_Values.end()) {
            cursor.m_Started = true;
            cursor.m_Version = m_Version;
            cursor.m_Next = it;
            return nullptr;
        }
        cursor.m_Started = true;
        cursor.m_LastKey = it->first;
        cursor.m_Version = m_Version;
        cursor.m_Next = std::next(it);
        return &*it;
    }

    const Map& entries() const { return m_Values; }

  private:
    Map m_Values;
    uint64_t m_Version = 0;
};

}  // namespace vorpasim

#endif
