// A set's labels by their text, for the lookup of every row's label in a write.
//
// A write of 10^6 rows over a set of 10^6 labels looks up 10^6 labels in random order, and
// each lookup is then bound by the cache misses on its way: a tree took 2.5 us a row and a
// node-based hash 0.5 us (bucket, the node before, the node, the text). Here a label's slot
// holds its hash, length and characters' address in one flat table, so that a lookup costs
// the slot and the text.
#ifndef VORPA4R_LABELINDEX_H
#define VORPA4R_LABELINDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Vorpa {

class LabelIndex {
  public:
    // What the index keeps of a label: its id and its element's offset in the set.
    struct Entry {
        int id;
        int offset;
    };

    static uint64_t hashOf(std::wstring_view label);

    // The entry of `label`, or null when it is not held.
    Entry* find(std::wstring_view label) { return find(label, hashOf(label)); }
    // The same, for a label whose hash is known already.
    Entry* find(std::wstring_view label, uint64_t hash) {
        if (m_Slots.empty()) return nullptr;
        const uint32_t tag = static_cast<uint32_t>(hash);
        for (size_t i = hash & m_Mask;; i = (i + 1) & m_Mask) {
            Slot& slot = m_Slots[i];
            if (slot.chars == nullptr) return nullptr;
            if (slot.tag == tag && slot.length == label.size() &&
                std::wstring_view(slot.chars, slot.length) == label)
                return &slot.entry;
        }
    }

    // Fetch, for a lookup a few rows later, the slot where the label of `hash` is looked for
    // first, and then the text in that slot, which is most often the label's own.
    void prefetchSlot(uint64_t hash) const {
        if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[hash & m_Mask]);
    }
    void prefetchText(uint64_t hash) const {
        if (!m_Slots.empty()) __builtin_prefetch(m_Slots[hash & m_Mask].chars);
    }

    // Adds a label that is not held yet. Its characters must stay where they are while the
    // index holds it. Out of memory it throws and holds what it held.
    void add(std::wstring_view label, Entry entry);
    // Room for `labels` labels without growing again.
    void reserve(size_t labels);
    void clear();
    size_t size() const { return m_Count; }

  private:
    struct Slot {
        const wchar_t* chars = nullptr;  // null: the slot is free
        uint32_t length = 0;
        // The hash's low half. It tells the slot's place in any table of up to 2^32 slots,
        // so that growing the table need not read every label's text again to hash it: a
        // write in mode 1 that added 10^6 labels missed the cache on each text at every
        // doubling. Labels of one place still differ in the bits above the mask.
        uint32_t tag = 0;
        Entry entry{-1, 0};
    };

    void place(const Slot& slot, uint64_t hash);
    void rebuild(size_t capacity);

    std::vector<Slot> m_Slots;  // a power of two of them, at most half in use
    size_t m_Mask = 0;
    size_t m_Count = 0;
};

}  // namespace Vorpa

#endif
