#include "LoadedVorpaAPI.h"

namespace Vorpa {

LoadedVorpaAPI::LoadedVorpaAPI(std::wstring path) : m_Loader(new VorpaLoader()) {
    m_IsLoaded = m_Loader->Load(path);
}

bool LoadedVorpaAPI::Reload(std::wstring path) {
    m_Loader->Unload();
    m_IsLoaded = m_Loader->Load(path);
    return m_IsLoaded;
}

int LoadedVorpaAPI::ProjectClose(int handle, int interactive) {
    auto close = m_Loader->ProjectClose();
    if (!close) return 0;
    close(handle, interactive);
    // Reopening the library discards every address cached for the closed project. The
    // project is closed whether or not the library opens again (its file may have been
    // removed or replaced since it was loaded): then none is loaded, which the caller can
    // tell, and the next call that needs the engine says so.
    m_Loader->Reload();
    return 1;
}

std::shared_ptr<IVorpa> VorpaAPI::getSharedVorpaAPI(std::wstring vorpaLibPath,
                                                    std::wstring* failure) {
    std::unique_ptr<IVorpa> api = getVorpaAPI(std::move(vorpaLibPath), failure);
    return std::shared_ptr<IVorpa>(std::move(api));
}

std::unique_ptr<IVorpa> VorpaAPI::getVorpaAPI(std::wstring vorpaLibPath, std::wstring* failure) {
    std::unique_ptr<LoadedVorpaAPI> api(new LoadedVorpaAPI(std::move(vorpaLibPath)));
    if (!api->IsAPILoaded()) {
        if (failure) *failure = api->LoadFailure();
        return nullptr;
    }
    return api;
}

}  // namespace Vorpa
