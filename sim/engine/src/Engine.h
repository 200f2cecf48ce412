// The engine's process-wide state: the open project, handles, last error, raised errors.
#ifndef VORPA_SIM_ENGINE_H
#define VORPA_SIM_ENGINE_H

#include <memory>
#include <string>
#include <vector>

#include "EngineError.h"
#include "HandleTable.h"
#include "Project.h"

namespace vorpasim {

struct RaisedError {
    int severity;
    std::wstring message;
    std::wstring location;
};

class Engine {
  public:
    static Engine& instance();
    // False once the engine has been destroyed at process exit or unload. Callers whose
    // own statics die later (an R package closing its project at exit) may still call in;
    // they get failures instead of touching a destroyed object.
    static bool alive();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One project at a time; returns its handle.
    int openProject(const std::wstring& path);
    void closeProject(int projectHandle);
    // Throws EngineError(NoProject).
    Project& project();

    // Handles belong to the open project and die with it.
    int createHandle(Identifier& identifier) { return m_Handles.create(identifier); }
    HandleEntry& handle(int handle);
    Identifier& identifier(int handle) { return *this->handle(handle).identifier; }
    void releaseHandle(int handle);
    int liveHandleCount() const { return m_Handles.liveCount(); }

    // At most 511 characters are kept, the most callers' buffers can take.
    void setLastError(ErrorCode code, const std::wstring& message);
    ErrorCode lastErrorCode() const { return m_LastErrorCode; }
    const std::wstring& lastErrorMessage() const { return m_LastErrorMessage; }

    void raise(RaisedError error) { m_Raised.push_back(std::move(error)); }
    const std::vector<RaisedError>& raised() const { return m_Raised; }
    void clearRaised() { m_Raised.clear(); }

  private:
    Engine() = default;

    std::unique_ptr<Project> m_Project;
    int m_ProjectHandle = 0;
    int m_NextProjectHandle = 1;
    HandleTable m_Handles;
    ErrorCode m_LastErrorCode = ErrorCode::None;
    std::wstring m_LastErrorMessage;
    std::vector<RaisedError> m_Raised;
};

}  // namespace vorpasim

#endif
