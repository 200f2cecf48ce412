/*
 * Turns exported names into typed function pointers, so a Plugin is returned only with its three
 * pointers set.
 */
#include "Plugin.h"

#include "HostError.h"

namespace vorpahost {
namespace {

// The cast cannot check F against the export, so each alias in Plugin must match the library's
// real signature.
template <class F>
F procedure(const SharedLibrary& library, const char* name) {
    auto address = reinterpret_cast<F>(library.symbol(name));
    if (address == nullptr)
        throw HostError(kExitSetupFailed,
                        "the plug-in '" + library.path() + "' does not export " + name);
    return address;
}

}  // namespace

Plugin Plugin::resolve(const SharedLibrary& library) {
    Plugin plugin;
    plugin.R_initialize = procedure<Initialize>(library, "R_initialize");
    plugin.R_executeScript = procedure<ExecuteScript>(library, "R_executeScript");
    plugin.R_terminate = procedure<Terminate>(library, "R_terminate");
    return plugin;
}

}  // namespace vorpahost
