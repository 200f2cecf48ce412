// Values by id (ids at least 0) in one flat open-addressing table. A read of 10^4 to 10^5
// rows over a set of 10^6 labels puts most of its labels' ids here, one per row: a
// node-based map paid an allocation and cache misses per entry, and a free per entry when
// the read ended, a quarter of the read.
#ifndef VORPA4R_IDMAP_H
#define VORPA4R_IDMAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace R {

template <class T>
class IdMap {
  public:
    // The value of `id`, or null when none is held.
    T* find(int id) {
        if (m_Count == 0) return nullptr;
        for (size_t i = slotOf(id);; i = (i + 1) & m_Mask) {
            Slot& slot = m_Slots[i];
            if (slot.id == id) return &slot.value;
            if (slot.id == Free) return nullptr;
        }
    }
    // The value of `id`, made a default T when none is held.
    T& operator[](int id) {
        if (T* held = find(id)) return *held;
        if (2 * (m_Count + 1) > m_Slots.size()) grow();
        Slot& slot = m_Slots[freeSlotOf(id)];
        slot.id = id;
        slot.value = T();
        ++m_Count;
        return slot.value;
    }
    bool empty() const { return m_Count == 0; }
    // Drops every entry and the table's memory.
    void clear() {
        m_Slots = {};
        m_Mask = 0;
        m_Count = 0;
    }
    // Calls f(id, value) for every entry, in no particular order.
    template <class F>
    void forEach(F f) const {
        for (const Slot& slot : m_Slots)
            if (slot.id != Free) f(slot.id, slot.value);
    }

  private:
    static constexpr int Free = -1;
    struct Slot {
        int id = Free;
        T value{};
    };

    // Ids of one stride (every 16th element, say) would share few slots of id & mask.
    size_t slotOf(int id) const {
        const uint64_t hash =
            static_cast<uint64_t>(static_cast<uint32_t>(id)) * UINT64_C(0x9E3779B97F4A7C15);
        return static_cast<size_t>(hash >> 32) & m_Mask;
    }
    size_t freeSlotOf(int id) const {
        size_t i = slotOf(id);
        while (m_Slots[i].id != Free) i = (i + 1) & m_Mask;
        return i;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.resize(old.empty() ? 64 : 2 * old.size());
        m_Mask = m_Slots.size() - 1;
        for (Slot& slot : old)
            if (slot.id != Free) m_Slots[freeSlotOf(slot.id)] = slot;
    }

    std::vector<Slot> m_Slots;  // a power of two of them, at most half in use
    size_t m_Mask = 0;
    size_t m_Count = 0;
};

}  // namespace R

#endif
