// The package state, the project lifecycle and the two data operations.
#ifndef VORPA4R_VORPAFACILITIES_H
#define VORPA4R_VORPAFACILITIES_H

#include <Rcpp.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "IVorpa.h"
#include "VorpaSpace.h"

namespace Vorpa {

// The one process-wide state: the engine facade, the project the package opened and the
// identifier space.
class VorpaResources {
  public:
    VorpaResources() = default;
    ~VorpaResources();
    VorpaResources(const VorpaResources&) = delete;
    VorpaResources& operator=(const VorpaResources&) = delete;

    bool loadVorpaAPI(std::wstring vorpaLibPath);
    // Why the last loadVorpaAPI failed.
    const std::wstring& loadFailure() const { return m_LoadFailure; }
    // The project that the last loadVorpaAPI closed, empty when it closed none.
    const std::wstring& closedProject() const { return m_ClosedProject; }
    VorpaSpace* getSpace();
    void cleanSpace();
    IVorpa* getVorpaAPI() { return m_SharedVorpaAPI.get(); }
    const std::shared_ptr<IVorpa>& getSharedVorpaAPI() { return m_SharedVorpaAPI; }
    int getProjectHandle() const { return m_ProjectHandle; }
    void setProjectHandle(int handle);
    void setProjectPath(std::wstring path) { m_ProjectPath = std::move(path); }

    // The process whose engine holds the model: the one that loaded the engine, opened the
    // project or found the host's. A process forked from it (parallel::mclapply) has a copy
    // of the engine's memory, and what it writes there is lost to the model; 0 for none yet.
    pid_t modelProcess() const { return m_ModelProcess; }

  private:
    std::shared_ptr<IVorpa> m_SharedVorpaAPI;
    int m_ProjectHandle = 0;
    std::unique_ptr<VorpaSpace> m_Space;
    std::wstring m_ProjectPath;  // of m_ProjectHandle, for messages
    std::wstring m_LoadFailure;
    std::wstring m_ClosedProject;
    pid_t m_ModelProcess = 0;
};

class VorpaEnvironmentState {
  public:
    static VorpaEnvironmentState& getInstance();
    static VorpaResources& getVorpaResources();

  private:
    VorpaEnvironmentState() = default;
};

}  // namespace Vorpa

bool LoadVorpa(std::wstring path);
bool OpenProject(std::wstring projectPath);
bool LoadVorpaAndOpenProject(std::wstring path, std::wstring projectPath);
bool CloseProject();
bool TestLoadedApi(std::wstring path);
SEXP GetData(std::wstring identifierName);
void SetData(SEXP data, std::wstring identifierName, SEXP modeForUnknownElements);
void UpdateData(SEXP data, std::wstring identifierName, SEXP modeForUnknownElements);

#endif
