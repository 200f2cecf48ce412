/*
 * Opens a library on construction and closes it on destruction, unless keepLoaded was called
 * first.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

#include "HostError.h"

namespace vorpahost {

SharedLibrary::SharedLibrary(const std::string& path, int flags, const std::string& role)
    : m_Path(path) {
    m_Handle = dlopen(path.c_str(), flags);
    if (m_Handle == nullptr) {
        // Read once into a variable, because dlerror clears the message it returns.
        const char* reason = dlerror();
        throw HostError(kExitSetupFailed, "cannot load the " + role + " '" + path +
                                              "': " + (reason ? reason : "unknown reason"));
    }
}

SharedLibrary::~SharedLibrary() {
    if (m_Handle != nullptr && !m_KeepLoaded) dlclose(m_Handle);
}

void* SharedLibrary::symbol(const char* name) const {
    // Drops any earlier loader error, so a later dlerror speaks of this lookup.
    dlerror();
    return dlsym(m_Handle, name);
}

}  // namespace vorpahost
