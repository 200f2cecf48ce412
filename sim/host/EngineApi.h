// The engine functions the host calls, resolved by name from the engine library.
#ifndef VORPA_SIM_HOST_ENGINE_API_H
#define VORPA_SIM_HOST_ENGINE_API_H

#include <functional>
#include <string>
#include <vector>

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

// Fetches a text through a string or value record (capacity in Length; the engine gives back
// the full length + 1), growing the buffer to the reported size until the text fits. A text
// that keeps growing is taken as it came after a few tries. False when `call` fails.
template <class Record, class Call>
bool fetchText(Call call, std::wstring& text, size_t capacity = 256) {
    constexpr int kRetries = 4;
    std::vector<wchar_t> buffer(capacity, L'\0');
    for (int attempt = 0;; ++attempt) {
        Record record{};
        record.Length = static_cast<int>(buffer.size());
        record.String = buffer.data();
        if (!call(&record)) return false;
        if (record.Length <= static_cast<int>(buffer.size()) || attempt == kRetries) {
            text = buffer.data();
            return true;
        }
        buffer.assign(static_cast<size_t>(record.Length), L'\0');
    }
}

// A text through a string record; empty when the call fails.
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
