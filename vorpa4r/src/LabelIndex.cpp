/*
 * Fills and grows a flat hash table with linear probing, where a search ends at the first free
 * slot. Adding a label makes room first, then hashes it and stores its slot; growth moves the
 * slots by their stored tags.
 */
#include "LabelIndex.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace Vorpa {

uint64_t LabelIndex::hashOf(std::wstring_view label) {
    return static_cast<uint64_t>(std::hash<std::wstring_view>()(label));
}

// Needs at least one free slot, or the loop would not end. It does not look for an equal label.
void LabelIndex::place(const Slot& slot, uint64_t hash) {
    size_t i = hash & m_Mask;
    while (m_Slots[i].chars != nullptr) i = (i + 1) & m_Mask;
    m_Slots[i] = slot;
}

void LabelIndex::rebuild(size_t capacity) {
    // The new table is filled aside and moved in last, so a failed allocation leaves the old one
    // intact.
    LabelIndex bigger;
    bigger.m_Slots.resize(capacity);
    bigger.m_Mask = capacity - 1;
    for (const Slot& slot : m_Slots)
        if (slot.chars != nullptr) bigger.place(slot, slot.tag);
    bigger.m_Count = m_Count;
    *this = std::move(bigger);
}

void LabelIndex::reserve(size_t labels) {
    // A slot's place comes from the 32 bits of the hash that it keeps.
    if (labels > (size_t{1} << 31)) throw std::length_error("over 2 G labels in one set");
    // At most half the slots may be used: a ninth label needs 18, so 16 doubles to 32.
    size_t capacity = 16;
    while (capacity < 2 * labels) capacity *= 2;
    if (capacity > m_Slots.size()) rebuild(capacity);
}

void LabelIndex::add(std::wstring_view label, Entry entry) {
    if (label.size() > UINT32_MAX) throw std::length_error("a label of over 4 G characters");
    if (2 * (m_Count + 1) > m_Slots.size()) reserve(m_Count + 1);
    const uint64_t hash = hashOf(label);
    Slot slot;
    slot.chars = label.data();
    slot.length = static_cast<uint32_t>(label.size());
    slot.tag = static_cast<uint32_t>(hash);
    slot.entry = entry;
    place(slot, hash);
    ++m_Count;
}

void LabelIndex::clear() {
    m_Slots.clear();
    m_Mask = 0;
    m_Count = 0;
}

}  // namespace Vorpa
