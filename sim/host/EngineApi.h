// The engine functions the host calls, resolved by name from the engine library.
#ifndef VORPA_SIM_HOST_ENGINE_API_H
#define VORPA_SIM_HOST_ENGINE_API_H

#include <functional>
#include <string>

#include "SharedLibrary.h"
#include "vorpa3.h"

namespace vorpahost {

#define VORPA_HOST_ENGINE_FUNCTIONS(X) \
    X(VorpaServerProjectOpenW)         \
    X(VorpaProjectClose)               \
    X(VorpaAPILastErrorW)              \
    X(VorpaIdentifierHandleCreateW)    \
    X(VorpaIdentifierHandleDelete)     \
    X(VorpaAttributeNameW)             \
    X(VorpaAttributeType)              \
    X(VorpaAttributeStorage)           \
    X(VorpaAttributeElementRange)      \
    X(VorpaAttributeDimension)         \
    X(VorpaAttributeDeclarationDomain) \
    X(VorpaValueCard)                  \
    X(VorpaValueResetHandle)           \
    X(VorpaValueNextW)                 \
    X(VorpaValueRetrieveW)             \
    X(VorpaSetOrdinalToElement)        \
    X(VorpaSetElementToNameW)          \
    X(VorpaSimRaisedErrorCount)        \
    X(VorpaSimRaisedError)             \
    X(VorpaSimClearRaisedErrors)       \
    X(VorpaSimProjectSaveW)            \
    X(VorpaSimInterruptRequest)        \
    X(VorpaSimInterruptClear)          \
    X(VorpaSimMessageHandlerInstall)

struct EngineApi {
#define VORPA_HOST_DECLARE(name) decltype(&::name) name = nullptr;
    VORPA_HOST_ENGINE_FUNCTIONS(VORPA_HOST_DECLARE)
#undef VORPA_HOST_DECLARE

    // Throws HostError naming the library and the first function it lacks.
    static EngineApi resolve(const SharedLibrary& library);

    // "code N: message" of the engine's last failure.
    std::string lastError() const;
    // Throws HostError(kExitSetupFailed) with `what` and the last error when result is 0.
    void check(int result, const std::string& what) const;
};

// Fetches a text through a string record, growing the buffer until the text fits.
std::wstring fetchText(const std::function<int(VorpaStringW*)>& call);

// An engine handle released when it goes out of scope.
class ScopedHandle {
  public:
    ScopedHandle(const EngineApi& api, int handle) : m_Api(api), m_Handle(handle) {}
    ~ScopedHandle() {
        if (m_Handle != 0) m_Api.VorpaIdentifierHandleDelete(m_Handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    int get() const { return m_Handle; }

  private:
    const EngineApi& m_Api;
    int m_Handle;
};

}  // namespace vorpahost

#endif
