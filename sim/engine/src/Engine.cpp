#include "Engine.h"

#include "ProjectReader.h"
#include "Text.h"

namespace vorpasim {

namespace {
// Trivially destructible, so it stays readable while other statics are torn down.
bool g_EngineDestroyed = false;
}  // namespace

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

bool Engine::alive() { return !g_EngineDestroyed; }

Engine::~Engine() { g_EngineDestroyed = true; }

int Engine::openProject(const std::wstring& path) {
    if (m_Project)
        throw EngineError(ErrorCode::ProjectAlreadyOpen,
                          L"cannot open project " + inQuotes(path) + L": project " +
                              inQuotes(m_Project->path()) + L" is still open");
    m_Project = readProject(path);
    m_ProjectHandle = m_NextProjectHandle++;
    return m_ProjectHandle;
}

void Engine::closeProject(int projectHandle) {
    if (!m_Project) throw EngineError(ErrorCode::NoProject, L"no project is open");
    if (projectHandle != m_ProjectHandle)
        throw EngineError(ErrorCode::UnknownHandle, L"project handle " +
                                                        std::to_wstring(projectHandle) +
                                                        L" is not the open project's (" +
                                                        std::to_wstring(m_ProjectHandle) + L")");
    m_Handles.releaseAll();
    m_Project.reset();
    m_ProjectHandle = 0;
}

Project& Engine::project() {
    if (!m_Project) throw EngineError(ErrorCode::NoProject, L"no project is open");
    return *m_Project;
}

HandleEntry& Engine::handle(int handle) {
    project();
    return m_Handles.get(handle);
}

void Engine::releaseHandle(int handle) {
    project();
    // A caller lets go of its handle when it is done writing: the memory an emptying kept for
    // the values written after it is not wanted any more.
    m_Handles.get(handle).identifier->releaseSpareMemory();
    m_Handles.release(handle);
}

void Engine::setLastError(ErrorCode code, const std::wstring& message) {
    constexpr size_t kMost = 511;
    m_LastErrorCode = code;
    m_LastErrorMessage = message.size() <= kMost ? message : message.substr(0, kMost - 3) + L"...";
}

}  // namespace vorpasim
