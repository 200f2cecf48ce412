#include "VorpaLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "TextConversion.h"

namespace Vorpa {

namespace {
std::wstring loaderMessage() {
    const char* message = dlerror();
    return message ? a2wLenient(message) : std::wstring();
}

// The file a path names, whatever the working directory is later: the library is opened
// again by it after every project close (LoadedVorpaAPI::ProjectClose), and a relative path
// would then be looked for wherever a script's setwd() has gone since. A bare file name is
// left to the loader's search rules, as when it was first opened.
std::string pathForReopening(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('/') == std::string::npos) return path;
    char* directory = getcwd(nullptr, 0);
    if (!directory) return path;
    std::string absolute = std::string(directory) + "/" + path;
    std::free(directory);
    return absolute;
}

// Entries of the table that the package calls only where the engine has them: an engine may
// lack them.
bool isOptional(VorpaLoader::SupportedVorpaFunctions function) {
    switch (function) {
        case VorpaLoader::FCN_VorpaValueNextMultiW:
        case VorpaLoader::FCN_VorpaValueAssignMultiW:
            return true;
        default:
            return false;
    }
}
}  // namespace

VorpaLoader::VorpaLoader() { PopulateFunctionNameOffsets(); }

VorpaLoader::VorpaLoader(std::wstring& path) : VorpaLoader() { Load(path); }

VorpaLoader::~VorpaLoader() { Unload(); }

void VorpaLoader::PopulateFunctionNameOffsets() {
#define VORPA_TABLE_ROW(enumerator, operation, symbol, ...) \
    m_VorpaFunctions.emplace(enumerator,                    \
                             APIFunction(ArgumentBytes<decltype(&::symbol)>::value, #symbol));
    VORPA_FUNCTIONS(VORPA_TABLE_ROW)
#undef VORPA_TABLE_ROW
}

bool VorpaLoader::Load(std::wstring& path) {
    // A path that the locale cannot represent is handed over as UTF-8, the file system's
    // usual encoding, rather than refused.
    const std::string narrowPath = toNarrowText(path);
    const std::string reopenPath = pathForReopening(narrowPath);
    if (!Open(narrowPath, path)) return false;
    m_ReopenPath = reopenPath;
    return true;
}

bool VorpaLoader::Open(const std::string& narrowPath, const std::wstring& path) {
    if (!Unload()) return false;
    m_Path = path;
    m_Functions.fill(nullptr);
    // A bare file name follows the loader's search rules, which first match a library of
    // that name already in the process: inside the host that is the host's own engine.
    m_Library = dlopen(narrowPath.c_str(), RTLD_NOW);
    if (!m_Library) {
        m_FailureReason = loaderMessage();
        StoreLastError(L"Couldn't load library" + path + L". " + m_FailureReason);
        return false;
    }
    // Any other library would load as well and fail only at its first engine call, with
    // no word of the cause.
    const std::vector<std::string> missing = MissingFunctions();
    if (!missing.empty()) {
        dlclose(m_Library);
        m_Library = nullptr;
        std::wstring names;
        for (const std::string& name : missing)
            names += (names.empty() ? L"" : L", ") + std::wstring(name.begin(), name.end());
        m_FailureReason = L"not the VORPA engine: it lacks " + std::to_wstring(missing.size()) +
                          L" of its functions (" + names + L")";
        StoreLastError(L"Couldn't load library" + path + L". " + m_FailureReason);
        return false;
    }
    m_FailureReason.clear();
    return true;
}

std::vector<std::string> VorpaLoader::MissingFunctions() {
    std::vector<std::string> missing;
    for (const auto& entry : m_VorpaFunctions)
        if (!isOptional(entry.first) && !dlsym(m_Library, entry.second.getFunctionName().c_str()))
            missing.push_back(entry.second.getFunctionName());
    return missing;
}

bool VorpaLoader::Unload() {
    m_Functions.fill(nullptr);
    if (!m_Library) return true;
    if (dlclose(m_Library) != 0) {
        StoreLastError(L"Couldn't unload library" + m_Path + L". " + loaderMessage());
        return false;
    }
    m_Library = nullptr;
    return true;
}

bool VorpaLoader::Reload() {
    const std::string reopenPath = m_ReopenPath;
    const std::wstring path = m_Path;
    return Open(reopenPath, path);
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
