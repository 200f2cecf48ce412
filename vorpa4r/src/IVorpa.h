#ifndef VORPA4R_IVORPA_H
#define VORPA4R_IVORPA_H

#include <string>

#include "EngineTypes.h"
#include "VorpaFunctionTable.h"

namespace Vorpa {

// The facade through which every engine call of the package goes. Each operation returns
// the engine's result: nonzero for success, 0 for failure or a missing engine function.
class IVorpa {
  public:
    virtual ~IVorpa() = default;
    virtual bool Reload(std::wstring path) = 0;
    // False once the library is gone, as after a reload that failed.
    virtual bool IsLibraryLoaded() const = 0;
    // Why the last load of the library failed.
    virtual std::wstring LoadFailure() const = 0;
    // Whether the engine exports the array functions ValueNextMultiW and ValueAssignMultiW;
    // without them values move one call per value.
    virtual bool ReadsValueArrays() = 0;
    virtual bool WritesValueArrays() = 0;
#define VORPA_OPERATION(enumerator, operation, symbol, parameters, arguments) \
    virtual int operation parameters = 0;
    VORPA_FUNCTIONS(VORPA_OPERATION)
#undef VORPA_OPERATION
};

}  // namespace Vorpa

#endif
