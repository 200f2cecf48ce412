/*
 * Binds the host to the engine at run time: looks up the listed functions in the loaded library,
 * and turns a zero result into a HostError carrying the engine's own error text.
 */
#include "EngineApi.h"

#include <vector>

#include "HostError.h"
#include "Utf8.h"

namespace vorpahost {

EngineApi EngineApi::resolve(const SharedLibrary& library) {
    EngineApi api;
// Field, pointer type and looked-up symbol all come from the one listed name, so they cannot drift
// apart.
#define VORPA_HOST_RESOLVE(name)                                            \
    api.name = reinterpret_cast<decltype(api.name)>(library.symbol(#name)); \
    if (api.name == nullptr)                                                \
        throw HostError(kExitSetupFailed,                                   \
                        "the engine library '" + library.path() + "' does not export " #name);
    VORPA_HOST_ENGINE_FUNCTIONS(VORPA_HOST_RESOLVE)
#undef VORPA_HOST_RESOLVE
    return api;
}

std::string EngineApi::lastError() const {
    int code = 0;
    wchar_t message[512] = {0};
    if (!VorpaAPILastErrorW(&code, message)) return "(no error text)";
    return "code " + std::to_string(code) + ": " + toUtf8(message);
}

void EngineApi::check(int result, const std::string& what) const {
    if (result == 0) throw HostError(kExitSetupFailed, what + ": " + lastError());
}

std::wstring fetchText(const std::function<int(VorpaStringW*)>& call) {
    std::wstring text;
    // The result can be ignored: the template writes text only on success, so a failed call leaves
    // it empty.
    fetchText<VorpaStringW>(call, text);
    return text;
}

}  // namespace vorpahost
