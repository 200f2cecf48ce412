/*
 * Loads R's shared library and looks up its entries by name. The constructor only opens the
 * library; resolve() then fills the entries, throwing if a required one is missing and leaving a
 * missing optional one null. release() nulls them all before the library is closed.
 */
#include "engine/RApi.h"

#include <dlfcn.h>

#include <stdexcept>

namespace r4vorpa {

namespace {
template <typename Entry>
bool resolveEntry(void* handle, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(dlsym(handle, name));
    return entry != nullptr;
}
}  // namespace

RApi::RApi(const std::string& libraryPath) : m_LibraryPath(libraryPath) {
    // RTLD_NOW makes unresolved symbols fail here, not in a later call.
    m_Handle = dlopen(libraryPath.c_str(), RTLD_NOW);
    if (m_Handle == nullptr)
        throw std::runtime_error("Could not locate R, shared object " + libraryPath +
                                 " could not be opened...");
}

RApi::~RApi() { release(); }

void RApi::resolve() {
#define R4VORPA_RESOLVE_REQUIRED(name, type)                       \
    if (!resolveEntry(m_Handle, #name, name)) {                    \
        release();                                                 \
        throw std::runtime_error("could not resolve '" #name "'"); \
    }
    R4VORPA_REQUIRED_R_ENTRIES(R4VORPA_RESOLVE_REQUIRED)
#undef R4VORPA_RESOLVE_REQUIRED
#define R4VORPA_RESOLVE_OPTIONAL(name, type) resolveEntry(m_Handle, #name, name);
    R4VORPA_OPTIONAL_R_ENTRIES(R4VORPA_RESOLVE_OPTIONAL)
#undef R4VORPA_RESOLVE_OPTIONAL
}

// The first test is for the variable's address, the second for its value.
bool RApi::rIsRunning() const { return R_GlobalEnv != nullptr && *R_GlobalEnv != nullptr; }

// RTLD_NODELETE keeps the library mapped even after release() closes m_Handle.
void RApi::pinLoaded() const {
    // The handle this returns is the pin itself and is deliberately never closed.
    dlopen(m_LibraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void RApi::release() {
    // The destructor comes here again after a failed resolve().
    if (m_Handle == nullptr) return;
#define R4VORPA_CLEAR_ENTRY(name, type) name = nullptr;
    R4VORPA_REQUIRED_R_ENTRIES(R4VORPA_CLEAR_ENTRY)
    R4VORPA_OPTIONAL_R_ENTRIES(R4VORPA_CLEAR_ENTRY)
#undef R4VORPA_CLEAR_ENTRY
    dlclose(m_Handle);
    m_Handle = nullptr;
}

}  // namespace r4vorpa
