/*
 * Gives labels their element numbers and answers which elements a set holds. A new label is
 * numbered at the root, and addRecursive then records that number in each set from the one asked
 * up to the root. A string root keeps the labels themselves, while subsets and the integer root
 * keep a sorted list of numbers with a bit map beside it for quick lookups.
 */
#include "ElementSet.h"

#include <algorithm>
#include <climits>

#include "EngineError.h"
#include "Text.h"

namespace vorpasim {

ElementSet::ElementSet(std::wstring name, Root root) : m_Name(std::move(name)), m_RootKind(root) {}

ElementSet::ElementSet(std::wstring name, ElementSet& parent)
    : m_Name(std::move(name)), m_Parent(&parent) {}

const ElementSet& ElementSet::root() const {
    const ElementSet* set = this;
    while (set->m_Parent != nullptr) set = set->m_Parent;
    return *set;
}

ElementSet& ElementSet::root() {
    ElementSet* set = this;
    while (set->m_Parent != nullptr) set = set->m_Parent;
    return *set;
}

int ElementSet::card() const {
    return static_cast<int>(storesMembers() ? m_Members.size() : m_Labels.size());
}

bool ElementSet::containsBySearch(int element) const {
    // The rebuild waits for a question, so a run of additions the map could not hold costs one
    // rebuild instead of one each. Members too sparse for a map leave it empty, and the binary
    // search below answers.
    if (m_MemberBitsStale) {
        m_MemberBits.rebuild(m_Members);
        m_MemberBitsStale = false;
    }
    bool member = false;
    if (m_MemberBits.known(element, member)) return member;
    return std::binary_search(m_Members.begin(), m_Members.end(), element);
}

std::optional<int> ElementSet::elementAtOrdinal(int ordinal) const {
    if (ordinal < 1 || ordinal > card()) return std::nullopt;
    // With members {2, 5}, ordinal 2 gives element 5; in a string root the numbers have no gaps,
    // so ordinal 2 is element 2.
    return storesMembers() ? m_Members[ordinal - 1] : ordinal;
}

std::wstring ElementSet::label(int element) const {
    const ElementSet& top = root();
    if (top.m_RootKind == Root::Integers) return integerElementToLabel(element);
    if (element < 1 || static_cast<size_t>(element) > top.m_Labels.size()) return {};
    return top.m_Labels[element - 1];
}

std::optional<int> ElementSet::rootFind(const std::wstring& label) const {
    const ElementSet& top = root();
    if (top.m_RootKind == Root::Integers) return integerLabelToElement(label);
    auto it = top.m_ElementOfLabel.find(label);
    if (it == top.m_ElementOfLabel.end()) return std::nullopt;
    return it->second;
}

std::optional<int> ElementSet::find(const std::wstring& label) const {
    auto element = rootFind(label);
    // The root may know a label that this subset does not hold.
    if (!element || !contains(*element)) return std::nullopt;
    return element;
}

int ElementSet::rootElementFor(const std::wstring& label) {
    ElementSet& top = root();
    if (top.m_RootKind == Root::Integers) {
        const auto value = integerLabelValue(label);
        if (!value)
            throw EngineError(ErrorCode::BadValue, L"label " + inQuotes(label) +
                                                       L" is not a decimal integer, which set " +
                                                       inQuotes(m_Name) + L" of integers needs");
        const auto element = integerValueToElement(*value);
        if (!element)
            throw EngineError(ErrorCode::BadValue,
                              L"label " + inQuotes(label) + L" is outside the integers " +
                                  std::to_wstring(kSmallestInteger) + L" to " +
                                  std::to_wstring(kLargestInteger) + L" that set " +
                                  inQuotes(m_Name) + L" can hold");
        return *element;
    }
    // Looked up before the checks below, so a label already present still gets its number when the
    // root is full.
    if (auto known = top.m_ElementOfLabel.find(label); known != top.m_ElementOfLabel.end())
        return known->second;
    if (label.empty())
        throw EngineError(ErrorCode::BadValue,
                          L"an empty label cannot be added to set " + inQuotes(m_Name));
    if (top.m_Labels.size() >= static_cast<size_t>(INT_MAX))
        throw EngineError(ErrorCode::BadValue, L"set " + inQuotes(top.m_Name) + L" is full");
    top.m_Labels.push_back(label);
    // The size after the push is the number: the third label sits in slot 2 and becomes element 3.
    const int element = static_cast<int>(top.m_Labels.size());
    top.m_ElementOfLabel.emplace(label, element);
    return element;
}

void ElementSet::addMember(int element) {
    // A string root holds an element through its label, so the walk up from a subset has nothing
    // to store there.
    if (!storesMembers()) return;
    // Inserting in place keeps the list ascending, which the searches and ordinals rely on: adding
    // 4 to {2, 5} gives {2, 4, 5}, and adding it again changes nothing.
    auto at = std::lower_bound(m_Members.begin(), m_Members.end(), element);
    if (at != m_Members.end() && *at == element) return;
    m_Members.insert(at, element);
    if (!m_MemberBits.add(element)) m_MemberBitsStale = true;
}

int ElementSet::addRecursive(const std::wstring& label) {
    const int element = rootElementFor(label);
    for (ElementSet* set = this; set != nullptr; set = set->m_Parent) set->addMember(element);
    return element;
}

}  // namespace vorpasim
