#include "VorpaLoader.h"

#include <dlfcn.h>

#include "TextConversion.h"

namespace Vorpa {

namespace {
std::wstring loaderMessage() {
    const char* message = dlerror();
    return message ? a2wLenient(message) : std::wstring();
}
}  // namespace

VorpaLoader::VorpaLoader() : m_Functions(ALL, nullptr) { PopulateFunctionNameOffsets(); }

VorpaLoader::VorpaLoader(std::wstring& path) : VorpaLoader() { Load(path); }

VorpaLoader::~VorpaLoader() { Unload(); }

void VorpaLoader::PopulateFunctionNameOffsets() {
#define VORPA_TABLE_ROW(value, enumerator, operation, symbol, bytes, ...) \
    m_VorpaFunctions.emplace(enumerator, APIFunction(bytes, symbol));
    VORPA_FUNCTIONS(VORPA_TABLE_ROW)
#undef VORPA_TABLE_ROW
}

bool VorpaLoader::Load(std::wstring& path) {
    if (!Unload()) return false;
    m_Path = path;
    m_Functions.assign(ALL, nullptr);
    // A path that the locale cannot represent is handed over as UTF-8, the file system's
    // usual encoding, rather than refused.
    const std::string narrowPath = toNarrowText(path);
    // A bare file name follows the loader's search rules, which first match a library of
    // that name already in the process: inside the host that is the host's own engine.
    m_Library = dlopen(narrowPath.c_str(), RTLD_NOW);
    if (!m_Library) {
        StoreLastError(L"Couldn't load library" + path + L". " + loaderMessage());
        return false;
    }
    return true;
}

bool VorpaLoader::Unload() {
    m_Functions.assign(ALL, nullptr);
    if (!m_Library) return true;
    if (dlclose(m_Library) != 0) {
        StoreLastError(L"Couldn't unload library" + m_Path + L". " + loaderMessage());
        return false;
    }
    m_Library = nullptr;
    return true;
}

bool VorpaLoader::Reload() {
    std::wstring path = m_Path;
    return Load(path);
}

void* VorpaLoader::ResolveByName(SupportedVorpaFunctions function) {
    if (!m_Library) return nullptr;
    auto entry = m_VorpaFunctions.find(function);
    if (entry == m_VorpaFunctions.end()) return nullptr;
    void* address = dlsym(m_Library, entry->second.getFunctionName().c_str());
    m_Functions[function] = address;
    return address;
}

}  // namespace Vorpa
