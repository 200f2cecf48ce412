// One identifier of a project: a set, an index, or an identifier holding values.
#ifndef VORPA_SIM_IDENTIFIER_H
#define VORPA_SIM_IDENTIFIER_H

#include <memory>
#include <string>
#include <vector>

#include "ElementSet.h"
#include "ValueStore.h"
#include "vorpa3.h"

namespace vorpasim {

// Type codes as AttributeType reports them, named for the simulator.
enum class IdentifierType : int {
    SimpleSetRoot = VORPA_TYPE_SIMPLE_SET_ROOT,
    SimpleSetSubset = VORPA_TYPE_SIMPLE_SET_SUBSET,
    CompoundSetRoot = VORPA_TYPE_COMPOUND_SET_ROOT,
    CompoundSetSubset = VORPA_TYPE_COMPOUND_SET_SUBSET,
    SetRelation = VORPA_TYPE_SET_RELATION,
    IndexedSet = VORPA_TYPE_SET_INDEXED,
    NumericParameter = VORPA_TYPE_PARAMETER_NUMERICS,
    ElementParameter = VORPA_TYPE_PARAMETER_ELEMENTS,
    StringParameter = VORPA_TYPE_PARAMETER_STRINGS,
    UnitParameter = VORPA_TYPE_PARAMETER_UNITS,
    Variable = VORPA_TYPE_VARIABLE,
    Index = VORPA_TYPE_INDEX,
    ElementVariable = VORPA_TYPE_ELEMENT_VARIABLE,
};

// Storage codes as AttributeStorage reports them.
enum class Storage : int {
    Handle = VORPA_STORAGE_HANDLE,
    Double = VORPA_STORAGE_DOUBLE,
    Int = VORPA_STORAGE_INT,
    Binary = VORPA_STORAGE_BINARY,
    String = VORPA_STORAGE_STRING
};

// How an identifier's values travel in a value record.
enum class ValueKind { None, Number, Element, String };

class Identifier {
  public:
    Identifier(std::wstring name, IdentifierType type) : m_Name(std::move(name)), m_Type(type) {}
    Identifier(const Identifier&) = delete;
    Identifier& operator=(const Identifier&) = delete;

    const std::wstring& name() const { return m_Name; }
    IdentifierType type() const { return m_Type; }
    bool isSimpleSet() const {
        return m_Type == IdentifierType::SimpleSetRoot || m_Type == IdentifierType::SimpleSetSubset;
    }
    bool isIndex() const { return m_Type == IdentifierType::Index; }
    ValueKind valueKind() const;
    Storage storage() const;
    void setNumericStorage(Storage storage) { m_NumericStorage = storage; }

    // Sets own their elements.
    ElementSet* set() const { return m_Set.get(); }
    void makeSet(std::unique_ptr<ElementSet> set) { m_Set = std::move(set); }

    // The identifier named as range: the set an index runs over, or the set an
    // element-valued identifier takes its values from.
    Identifier* range() const { return m_Range; }
    void setRange(Identifier* range) { m_Range = range; }

    // The identifier named in subsetOf, if any.
    Identifier* superset() const { return m_Superset; }
    void setSuperset(Identifier* superset) { m_Superset = superset; }

    // The domain as declared, one index or set per position.
    const std::vector<Identifier*>& domain() const { return m_Domain; }
    void setDomain(std::vector<Identifier*> domain);
    int dimension() const;
    // The set of each position (an index stands for the set it runs over).
    const ElementSet& domainSet(int position) const { return *m_DomainSets[position]; }
    // The set each position's elements come from for sets and indices (themselves, or
    // their range).
    ElementSet* asElementSet() const;

    ValueStore<double>& numbers() { return m_Numbers; }
    ValueStore<std::wstring>& texts() { return m_Texts; }
    const ValueStore<double>& numbers() const { return m_Numbers; }
    const ValueStore<std::wstring>& texts() const { return m_Texts; }
    size_t storedCount() const;
    void clearValues();
    // Frees what clearValues kept for the values written after it.
    void releaseSpareMemory() noexcept;
    bool holdsValues() const { return valueKind() != ValueKind::None; }

  private:
    std::wstring m_Name;
    IdentifierType m_Type;
    Storage m_NumericStorage = Storage::Double;
    std::unique_ptr<ElementSet> m_Set;
    Identifier* m_Range = nullptr;
    Identifier* m_Superset = nullptr;
    std::vector<Identifier*> m_Domain;
    std::vector<const ElementSet*> m_DomainSets;
    ValueStore<double> m_Numbers;
    ValueStore<std::wstring> m_Texts;
};

}  // namespace vorpasim

#endif
