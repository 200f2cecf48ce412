// The elements of one simple set and their labels.
#ifndef VORPA_SIM_ELEMENT_SET_H
#define VORPA_SIM_ELEMENT_SET_H

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "MemberBits.h"

namespace vorpasim {

// Element numbers are global per root set: a root string set numbers its labels 1, 2, 3,
// ... in order of addition; the predeclared integer root numbers each integer by its value
// plus an offset; subsets keep their root's numbers. Ordinal order is ascending number.
class ElementSet {
  public:
    enum class Root { Strings, Integers };

    // A root set.
    ElementSet(std::wstring name, Root root);
    // A subset of parent, which must outlive it.
    ElementSet(std::wstring name, ElementSet& parent);
    ElementSet(const ElementSet&) = delete;
    ElementSet& operator=(const ElementSet&) = delete;

    const std::wstring& name() const { return m_Name; }
    bool isRoot() const { return m_Parent == nullptr; }
    bool isIntegerSet() const { return root().m_RootKind == Root::Integers; }
    ElementSet* parent() const { return m_Parent; }
    const ElementSet& root() const;
    ElementSet& root();

    int card() const;
    // Inline: a value written asks it once per position of its tuple, a million values
    // millions of times.
    bool contains(int element) const {
        if (!storesMembers())
            return element >= 1 && static_cast<size_t>(element) <= m_Labels.size();
        bool member = false;
        if (!m_MemberBitsStale && m_MemberBits.known(element, member)) return member;
        return containsBySearch(element);
    }
    // The element at ordinal (1-based); nothing past the last.
    std::optional<int> elementAtOrdinal(int ordinal) const;
    // The label of a member; only meaningful for members.
    std::wstring label(int element) const;
    // The element number of a label that names a member of this set.
    std::optional<int> find(const std::wstring& label) const;
    // Adds the label to this set and to every superset up to the root. Returns its element
    // number. Throws EngineError for a label the root cannot hold.
    int addRecursive(const std::wstring& label);
    // Adds an element that the parent already holds (used while a project loads).
    void addMember(int element);

  private:
    // The number the root gives this label, adding it to a string root when new.
    int rootElementFor(const std::wstring& label);
    std::optional<int> rootFind(const std::wstring& label) const;
    bool storesMembers() const { return m_Parent != nullptr || m_RootKind == Root::Integers; }
    // contains() for a set that stores its members, when the map cannot answer at once.
    bool containsBySearch(int element) const;

    std::wstring m_Name;
    ElementSet* m_Parent = nullptr;
    Root m_RootKind = Root::Strings;
    // Root string sets: label of element k at slot k - 1, and the reverse map.
    std::vector<std::wstring> m_Labels;
    std::unordered_map<std::wstring, int> m_ElementOfLabel;
    // Subsets and the integer root: their members, ascending, and the map that answers
    // contains() for them, rebuilt at the first question after a member it could not hold.
    std::vector<int> m_Members;
    mutable MemberBits m_MemberBits;
    mutable bool m_MemberBitsStale = false;
};

}  // namespace vorpasim

#endif
