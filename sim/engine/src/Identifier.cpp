/*
 * Derives from an identifier's type which kind of value it holds and how that is stored, and ties
 * its domain to element sets. The value kind picks the storage code and the store that is counted.
 * Setting the domain also fixes the dimension of both value stores.
 */
#include "Identifier.h"

namespace vorpasim {

ValueKind Identifier::valueKind() const {
    switch (m_Type) {
        case IdentifierType::NumericParameter:
        case IdentifierType::UnitParameter:
        case IdentifierType::Variable:
            return ValueKind::Number;
        case IdentifierType::ElementParameter:
        case IdentifierType::ElementVariable:
            return ValueKind::Element;
        case IdentifierType::StringParameter:
            return ValueKind::String;
        default:
            return ValueKind::None;
    }
}

Storage Identifier::storage() const {
    switch (valueKind()) {
        case ValueKind::Number:
            return m_NumericStorage;
        case ValueKind::String:
            return Storage::String;
        case ValueKind::Element:
            return Storage::Int;
        case ValueKind::None:
            break;
    }
    // Set elements and index values are element numbers.
    return isSimpleSet() || isIndex() ? Storage::Int : Storage::Handle;
}

void Identifier::setDomain(std::vector<Identifier*> domain) {
    m_Domain = std::move(domain);
    m_DomainSets.clear();
    // The sets are looked up once, here, so an index in the domain needs its range, and that range
    // its set, before this call; otherwise the position keeps a null set.
    for (Identifier* position : m_Domain) m_DomainSets.push_back(position->asElementSet());
    // dimension() reads m_Domain, so this has to follow the assignment above.
    m_Numbers.setDimension(dimension());
    m_Texts.setDimension(dimension());
}

int Identifier::dimension() const {
    if (isSimpleSet() || isIndex()) return 1;
    return static_cast<int>(m_Domain.size());
}

ElementSet* Identifier::asElementSet() const {
    if (m_Set) return m_Set.get();
    if (isIndex() && m_Range != nullptr) return m_Range->asElementSet();
    return nullptr;
}

size_t Identifier::storedCount() const {
    return valueKind() == ValueKind::String ? m_Texts.size() : m_Numbers.size();
}

void Identifier::clearValues() {
    m_Numbers.clear();
    m_Texts.clear();
}

void Identifier::releaseSpareMemory() noexcept {
    m_Numbers.releaseSpares();
    m_Texts.releaseSpares();
}

}  // namespace vorpasim
