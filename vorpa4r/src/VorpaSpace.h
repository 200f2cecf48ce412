#ifndef VORPA4R_VORPASPACE_H
#define VORPA4R_VORPASPACE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineHandle.h"
#include "MultiDimIdentifier.h"
#include "SetIdentifier.h"

namespace Vorpa {

enum VorpaAttributeTypes {
    NO_IDTYPE = 0,
    SIMPLE_SET_ROOT = 1,
    SIMPLE_SET_SUBSET = 2,
    COMPOUND_SET_ROOT = 11,
    COMPOUND_SET_SUBSET = 12,
    SET_RELATION = 20,
    SET_INDEXED = 21,
    PARAMETER_NUMERICS = 30,
    PARAMETER_ELEMENTS = 31,
    PARAMETER_STRINGS = 32,
    PARAMETER_UNITS = 33,
    VARIABLE = 40,
    VARIABLE_SUFFIX = 50,
    EQUATION_SUFFIX = 51,
    MODEL_SUFFIX = 52,
    FILE_TOKEN_SUFFIX = 53,
    INDEX = 60,
    ELEMENT_VARIABLE = 70
};

enum VorpaStorageTypes {
    STORAGE_HANDLE = 0,
    STORAGE_DOUBLE = 1,
    STORAGE_INT = 2,
    STORAGE_BINARY = 3,
    STORAGE_STRING = 4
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
    void setVorpaAPI(std::shared_ptr<IVorpa> api) { m_API = std::move(api); }
    void setProjectIsClosed(bool isClosed);
    std::shared_ptr<MultiDimIdentifier> obtainIdentifier(const std::wstring& name);

    std::wstring getAttributeName(int identifierHandle);
    int getAttributeType(int identifierHandle);
    int getAttributeDimension(int identifierHandle);
    MultiDimIdentifier::StorageType getStorageDataType(int identifierHandle);
    int getAttributeElementRange(int identifierHandle);
    std::vector<int> getAttributeRootDomain(int identifierHandle);
    std::vector<int> getAttributeDeclarationDomain(int identifierHandle);
    void splitName(const std::wstring& fullName, std::wstring& identifierName,
                   std::wstring& identifierPrefix);
    std::shared_ptr<SetIdentifier> createSetIdentifier(int handle);
    // The cached set of that name, refreshed, or a new one: a new set adopts the handle; a
    // cached one leaves it to be released.
    std::shared_ptr<SetIdentifier> getOrCreateSet(EngineHandle& setHandle);
    std::shared_ptr<MultiDimIdentifier> createMultiDimIdentifier(std::wstring idName);

  private:
    std::vector<EngineHandle> guard(const std::vector<int>& handles);

    std::shared_ptr<IVorpa> m_API;
    std::map<std::wstring, std::shared_ptr<SetIdentifier>> m_Sets;
};

}  // namespace Vorpa

#endif
