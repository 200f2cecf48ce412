/*
 * Builds identifier and set objects for names in the open project by querying the engine through
 * handles. createMultiDimIdentifier drives the work: it creates a handle, reads type, storage,
 * range and domain from it, and gets the sets involved through getOrCreateSet, which keeps one
 * SetIdentifier per full name in m_Sets. Raw handles sit in EngineHandle guards until an object
 * built on them takes over, so an exception midway still releases them. A query that the engine
 * refuses in a getAttribute method surfaces as a VorpaException.
 */
#include "VorpaSpace.h"

#include <stdexcept>

#include "EngineText.h"
#include "TextConversion.h"
#include "VorpaException.h"

namespace Vorpa {

VorpaSpace::VorpaSpace(std::shared_ptr<IVorpa> api) : m_API(std::move(api)) {}

VorpaSpace::~VorpaSpace() {
    // The cached sets go while m_API is still held, so a set owned only by the cache can still
    // reach the engine as it is destroyed.
    clear();
    m_API.reset();
}

// Drops only the cache's share: a set that a caller still holds lives on, and the next lookup of
// its name builds a second object.
void VorpaSpace::clear() { m_Sets.clear(); }

void VorpaSpace::setProjectIsClosed(bool isClosed) {
    // Reaches only the sets still cached, so it has to come before clear(). Identifiers handed out
    // by obtainIdentifier are not recorded here and do not get the flag.
    for (auto& entry : m_Sets) entry.second->setProjectIsClosed(isClosed);
}

std::shared_ptr<MultiDimIdentifier> VorpaSpace::obtainIdentifier(const std::wstring& name) {
    return createMultiDimIdentifier(name);
}

std::wstring VorpaSpace::getAttributeName(int identifierHandle) {
    std::wstring name;
    if (!fetchAttributeName(*m_API, identifierHandle, name))
        throw VorpaException("VorpaSpace::getAttributeName", m_API);
    return name;
}

int VorpaSpace::getAttributeType(int identifierHandle) {
    int type = 0;
    if (!m_API->AttributeType(identifierHandle, &type))
        throw VorpaException("VorpaSpace::getAttributeType", m_API);
    return type;
}

int VorpaSpace::getAttributeDimension(int identifierHandle) {
    int dimension = -1;
    int dimSlice = -1;
    if (!m_API->AttributeDimension(identifierHandle, &dimension, &dimSlice))
        throw VorpaException("VorpaSpace::getAttributeDimension", m_API);
    // Callers size their arrays by a single number, so a handle whose full and sliced dimensions
    // differ is refused.
    if (dimension != dimSlice) throw std::runtime_error("dimension unequal to slice dimension");
    return dimension;
}

StorageType VorpaSpace::getStorageDataType(int identifierHandle) {
    int storage = -1;
    if (!m_API->AttributeStorage(identifierHandle, &storage))
        throw VorpaException("VorpaSpace::getStorageDataType", m_API);
    switch (storage) {
        case STORAGE_DOUBLE:
            return StorageType::Double;
        case STORAGE_INT:
        // Binary is folded into Integer here; createMultiDimIdentifier asks for the storage again
        // to tell the two apart.
        case STORAGE_BINARY:
            return StorageType::Integer;
        case STORAGE_STRING:
            return StorageType::String;
        default:
            throw std::runtime_error("Unsupported storage type");
    }
}

int VorpaSpace::getAttributeElementRange(int identifierHandle) {
    int range = 0;
    if (!m_API->AttributeElementRange(identifierHandle, &range))
        throw VorpaException("VorpaSpace::getAttributeElementRange", m_API);
    return range;
}

std::vector<int> VorpaSpace::getAttributeDeclarationDomain(int identifierHandle) {
    const int dimension = getAttributeDimension(identifierHandle);
    if (dimension <= 0) return std::vector<int>();
    // The engine writes into the caller's array and is not told its size, so the array must match
    // the dimension first: three ints for a three-dimensional identifier.
    std::vector<int> domain(static_cast<size_t>(dimension), 0);
    if (!m_API->AttributeDeclarationDomain(identifierHandle, domain.data()))
        throw VorpaException("VorpaSpace::getAttributeDeclarationDomain", m_API);
    return domain;
}

std::vector<int> VorpaSpace::getAttributeRootDomain(int identifierHandle) {
    const int dimension = getAttributeDimension(identifierHandle);
    if (dimension == 0) return std::vector<int>();
    // The buffer below has room for one handle only. Dimension 0 has already returned an empty
    // vector, which createSetIdentifier takes to mean that the set is its own root.
    if (dimension != 1)
        throw std::runtime_error("getAttributeRootDomain: Unexpected amount of root domains");
    std::vector<int> domain(1, 0);
    if (!m_API->AttributeRootDomain(identifierHandle, domain.data()))
        throw VorpaException("VorpaSpace::getAttributeRootDomain", m_API);
    return domain;
}

void VorpaSpace::splitName(const std::wstring& fullName, std::wstring& identifierName,
                           std::wstring& identifierPrefix) {
    // Searching from the end keeps nested prefixes whole: in "a::b::c" the match is at 4, giving
    // the name "c" and the prefix "a::b". The outputs must not be the same string as fullName,
    // which is read again after the name is written.
    const size_t position = fullName.rfind(L"::");
    if (position == std::wstring::npos) {
        identifierName = fullName;
        identifierPrefix.clear();
        return;
    }
    identifierName = fullName.substr(position + 2);
    identifierPrefix = fullName.substr(0, position);
}

std::vector<EngineHandle> VorpaSpace::guard(const std::vector<int>& handles) {
    std::vector<EngineHandle> guarded;
    guarded.reserve(handles.size());
    for (int handle : handles) guarded.emplace_back(m_API, handle);
    return guarded;
}

std::shared_ptr<SetIdentifier> VorpaSpace::createSetIdentifier(int handle) {
    std::wstring fullName = getAttributeName(handle);
    std::wstring identifierName, identifierPrefix;
    splitName(fullName, identifierName, identifierPrefix);
    const int type = getAttributeType(handle);
    // Compound sets, relations and indexed sets are refused.
    if (type != SIMPLE_SET_ROOT && type != SIMPLE_SET_SUBSET)
        throw std::runtime_error(toNarrowText(L"unsported set type for '" + fullName + L"'"));
    std::vector<EngineHandle> rootSets = guard(getAttributeRootDomain(handle));
    if (rootSets.size() > 1) throw std::runtime_error("too many root sets");
    // Starts from the set's own name, which stands when there is no root domain. A subset whose
    // root is Integers ends up with that root's name and an empty prefix, and so holds integers.
    std::wstring rootSetName = identifierName, rootSetPrefix = identifierPrefix;
    if (rootSets.size() == 1)
        splitName(getAttributeName(rootSets[0].get()), rootSetName, rootSetPrefix);
    // Only the predeclared set holds integers: a library's own set of that name (lib::Integers)
    // holds labels like any other.
    const SetIdentifier::SetElementType elementType =
        rootSetName == L"Integers" && rootSetPrefix.empty() ? SetIdentifier::INTEGER
                                                            : SetIdentifier::STRING;
    rootSets.clear();
    auto set = std::make_shared<SetIdentifier>(identifierName, identifierPrefix, m_API, handle,
                                               elementType);
    // The set releases its handle when it goes while the project is still open.
    set->setProjectIsClosed(false);
    return set;
}

std::shared_ptr<SetIdentifier> VorpaSpace::getOrCreateSet(EngineHandle& setHandle) {
    const std::wstring setName = getAttributeName(setHandle.get());
    auto cached = m_Sets.find(setName);
    if (cached != m_Sets.end()) {
        cached->second->refresh();
        return cached->second;
    }
    auto theNewSet = createSetIdentifier(setHandle.get());
    // Only after construction has succeeded: if createSetIdentifier throws, the guard still
    // releases the handle. From here the set releases it, and a guard that did so too would delete
    // it twice.
    setHandle.adopt();
    m_Sets.emplace(setName, theNewSet);
    return theNewSet;
}

std::shared_ptr<MultiDimIdentifier> VorpaSpace::createMultiDimIdentifier(std::wstring idName) {
    int rawHandle = 0;
    if (!m_API->IdentifierHandleCreateW(const_cast<wchar_t*>(idName.c_str()), nullptr, nullptr, 0,
                                        &rawHandle))
        throw VorpaException("VorpaSpace::createMultiDimIdentifier", m_API);
    EngineHandle idHandle(m_API, rawHandle);

    std::wstring identifierName, identifierPrefix;
    // The name is read back from the engine, so name and prefix follow its spelling and not the
    // caller's.
    splitName(getAttributeName(idHandle.get()), identifierName, identifierPrefix);

    StorageType storageType;
    std::shared_ptr<SetIdentifier> range;
    bool binary = false;
    switch (getAttributeType(idHandle.get())) {
        case PARAMETER_NUMERICS:
        case VARIABLE: {
            storageType = getStorageDataType(idHandle.get());
            int storage = -1;
            // Unlike the query above, a failure here does not throw; it leaves binary false.
            binary = m_API->AttributeStorage(idHandle.get(), &storage) && storage == STORAGE_BINARY;
            break;
        }
        case PARAMETER_ELEMENTS:
        case ELEMENT_VARIABLE: {
            storageType = StorageType::Element;
            // The values are elements of another set, whose handle stays guarded in case
            // getOrCreateSet finds that set cached and does not adopt it.
            EngineHandle rangeHandle(m_API, getAttributeElementRange(idHandle.get()));
            range = getOrCreateSet(rangeHandle);
            break;
        }
        case PARAMETER_STRINGS:
            storageType = StorageType::String;
            break;
        default:
            throw std::runtime_error(
                toNarrowText(L"unsported identifier type for '" + idName + L"'"));
    }

    std::vector<std::shared_ptr<SetIdentifier>> declarationDomain;
    std::vector<EngineHandle> domainHandles = guard(getAttributeDeclarationDomain(idHandle.get()));
    for (EngineHandle& aHandle : domainHandles) {
        if (getAttributeType(aHandle.get()) == INDEX) {
            // An index stands for the set it is declared over.
            std::vector<EngineHandle> declaringSets =
                guard(getAttributeDeclarationDomain(aHandle.get()));
            // An index over no set, or over several, cannot stand for one position of the tuple.
            if (declaringSets.size() != 1)
                throw std::runtime_error("unable to determine declaration domain");
            // Sets are added in dimension order, so entry k belongs to position k. When two
            // positions use the same set, the first builds and caches it and the second gets that
            // same object.
            declarationDomain.push_back(getOrCreateSet(declaringSets[0]));
        } else {
            declarationDomain.push_back(getOrCreateSet(aHandle));
        }
    }

    auto identifier =
        std::make_shared<MultiDimIdentifier>(identifierName, identifierPrefix, m_API,
                                             idHandle.get(), declarationDomain, storageType, range);
    // As with sets, ownership moves only once the identifier exists; a throw before this point
    // leaves the release to the guard.
    idHandle.adopt();
    if (binary) identifier->requireBinaryValues();
    // Released when the call that asked for it ends; one handle per call would otherwise
    // pile up in the engine.
    identifier->setProjectIsClosed(false);
    return identifier;
}

}  // namespace Vorpa
