#include "common/DynamicLib.h"

#include <dlfcn.h>

namespace Common {

namespace {
// Bind every symbol at once and let libraries loaded later see this one's symbols.
constexpr int kOpenFlags = RTLD_NOW | RTLD_GLOBAL;
}  // namespace

DynamicLib::DynamicLib(const char* path) {
    if (path != nullptr) m_Handle = dlopen(path, kOpenFlags);
}

DynamicLib::~DynamicLib() { Close(); }

bool DynamicLib::Open(const char* path) {
    void* previous = m_Handle;
    m_Handle = dlopen(path, kOpenFlags);
    // Released only after the new open, so re-opening the same library keeps it loaded.
    if (previous != nullptr) dlclose(previous);
    return m_Handle != nullptr;
}

void DynamicLib::Close() {
    if (m_Handle != nullptr) {
        dlclose(m_Handle);
        m_Handle = nullptr;
    }
}

void* DynamicLib::GetProcAddress(const char* name) { return dlsym(m_Handle, name); }

bool DynamicLib::Valid() const { return m_Handle != nullptr; }

}  // namespace Common
