/*
 * Declares the class that turns project names into identifier objects, and names the engine's type
 * and storage codes inside the namespace. A caller supplies an IVorpa and calls obtainIdentifier,
 * which builds a new identifier on each call but shares the sets behind it through m_Sets. When
 * the project closes, setProjectIsClosed passes the state to those sets and clear() then lets them
 * go.
 */
#ifndef VORPA4R_VORPASPACE_H
#define VORPA4R_VORPASPACE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineHandle.h"
#include "EngineTypes.h"
#include "MultiDimIdentifier.h"
#include "SetIdentifier.h"

namespace Vorpa {

// The values come from the contract's constants, so an int reported by the engine compares
// directly with them. Types that VorpaSpace has no case for are refused with an exception.
enum VorpaAttributeTypes {
    NO_IDTYPE = VORPA_TYPE_NONE,
    SIMPLE_SET_ROOT = VORPA_TYPE_SIMPLE_SET_ROOT,
    SIMPLE_SET_SUBSET = VORPA_TYPE_SIMPLE_SET_SUBSET,
    COMPOUND_SET_ROOT = VORPA_TYPE_COMPOUND_SET_ROOT,
    COMPOUND_SET_SUBSET = VORPA_TYPE_COMPOUND_SET_SUBSET,
    SET_RELATION = VORPA_TYPE_SET_RELATION,
    SET_INDEXED = VORPA_TYPE_SET_INDEXED,
    PARAMETER_NUMERICS = VORPA_TYPE_PARAMETER_NUMERICS,
    PARAMETER_ELEMENTS = VORPA_TYPE_PARAMETER_ELEMENTS,
    PARAMETER_STRINGS = VORPA_TYPE_PARAMETER_STRINGS,
    PARAMETER_UNITS = VORPA_TYPE_PARAMETER_UNITS,
    VARIABLE = VORPA_TYPE_VARIABLE,
    VARIABLE_SUFFIX = VORPA_TYPE_VARIABLE_SUFFIX,
    EQUATION_SUFFIX = VORPA_TYPE_EQUATION_SUFFIX,
    MODEL_SUFFIX = VORPA_TYPE_MODEL_SUFFIX,
    FILE_TOKEN_SUFFIX = VORPA_TYPE_FILE_TOKEN_SUFFIX,
    INDEX = VORPA_TYPE_INDEX,
    ELEMENT_VARIABLE = VORPA_TYPE_ELEMENT_VARIABLE
};

// STORAGE_HANDLE has no StorageType counterpart in getStorageDataType, which throws for it.
enum VorpaStorageTypes {
    STORAGE_HANDLE = VORPA_STORAGE_HANDLE,
    STORAGE_DOUBLE = VORPA_STORAGE_DOUBLE,
    STORAGE_INT = VORPA_STORAGE_INT,
    STORAGE_BINARY = VORPA_STORAGE_BINARY,
    STORAGE_STRING = VORPA_STORAGE_STRING
};

// The package's view of the open project: metadata queries, identifier construction, and
// a cache of the sets built, by full name.
class VorpaSpace {
  public:
    explicit VorpaSpace(std::shared_ptr<IVorpa> api);
    ~VorpaSpace();
    VorpaSpace(const VorpaSpace&) = delete;
    VorpaSpace& operator=(const VorpaSpace&) = delete;

    void clear();
    // Replaces this object's pointer only; sets already cached were built with the previous one
    // and stay until clear().
    void setVorpaAPI(std::shared_ptr<IVorpa> api) { m_API = std::move(api); }
    void setProjectIsClosed(bool isClosed);
    std::shared_ptr<MultiDimIdentifier> obtainIdentifier(const std::wstring& name);

    std::wstring getAttributeName(int identifierHandle);
    int getAttributeType(int identifierHandle);
    int getAttributeDimension(int identifierHandle);
    StorageType getStorageDataType(int identifierHandle);
    int getAttributeElementRange(int identifierHandle);
    std::vector<int> getAttributeRootDomain(int identifierHandle);
    std::vector<int> getAttributeDeclarationDomain(int identifierHandle);
    void splitName(const std::wstring& fullName, std::wstring& identifierName,
                   std::wstring& identifierPrefix);
    // Neither caches the set nor takes the handle from its guard: the caller must adopt it once
    // this returns.
    std::shared_ptr<SetIdentifier> createSetIdentifier(int handle);
    // The cached set of that name, refreshed, or a new one: a new set adopts the handle; a
    // cached one leaves it to be released.
    std::shared_ptr<SetIdentifier> getOrCreateSet(EngineHandle& setHandle);
    std::shared_ptr<MultiDimIdentifier> createMultiDimIdentifier(std::wstring idName);

  private:
    // Wraps raw handles so that each one not adopted is released with the vector.
    std::vector<EngineHandle> guard(const std::vector<int>& handles);

    std::shared_ptr<IVorpa> m_API;
    // Keyed by the full name as the engine reports it, prefix included, so sets of the same name
    // in two libraries keep separate entries.
    std::map<std::wstring, std::shared_ptr<SetIdentifier>> m_Sets;
};

}  // namespace Vorpa

#endif
