#ifndef VORPA4R_POINTERIDTABLE_H
#define VORPA4R_POINTERIDTABLE_H

#include <cstdint>
#include <vector>

namespace R {

// Ids of pointers (R's cached strings, which R keeps unique per text and encoding), looked
// up once per row of a column: an open-addressing table, since a node-based map costs a
// cache miss per lookup.
class PointerIdTable {
  public:
    static constexpr int Missing = -1;

    PointerIdTable() : m_Slots(64) {}

    int find(const void* key) const {
        if (key == m_LastKey) return m_LastId;
        for (size_t i = slotOf(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            const Slot& slot = m_Slots[i];
            if (slot.key == key) {
                m_LastKey = key;
                m_LastId = slot.id;
                return slot.id;
            }
            if (!slot.key) return Missing;
        }
    }

    // Brings the slot where key would be into the cache ahead of its lookup: a large column
    // of distinct strings otherwise waits for memory at every row.
    void prefetch(const void* key) const { __builtin_prefetch(&m_Slots[slotOf(key)]); }

    void insert(const void* key, int id) {
        if (2 * (m_Count + 1) > m_Slots.size()) grow();
        place(key, id);
        ++m_Count;
    }

  private:
    struct Slot {
        const void* key = nullptr;
        int id = Missing;
    };

    size_t slotOf(const void* key) const {
        const uint64_t hash =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * UINT64_C(0x9E3779B97F4A7C15);
        return static_cast<size_t>(hash >> 32) & (m_Slots.size() - 1);
    }

    void place(const void* key, int id) {
        size_t i = slotOf(key);
        while (m_Slots[i].key) i = (i + 1) & (m_Slots.size() - 1);
        m_Slots[i].key = key;
        m_Slots[i].id = id;
    }

    void grow() {
        std::vector<Slot> old(2 * m_Slots.size());
        old.swap(m_Slots);
        for (const Slot& slot : old)
            if (slot.key) place(slot.key, slot.id);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    mutable const void* m_LastKey = nullptr;
    mutable int m_LastId = Missing;
};

}  // namespace R

#endif
