// An R interpreter inside the calling process: loaded from an R home directory at run time,
// started once per process, running R scripts in R's global environment.
#pragma once

#include <memory>

#include "common/NonCopyable.h"

namespace r4vorpa {

class HostLink;
class RApi;

class REngine : Common::NonCopyable {
  public:
    // The host's interrupt and message window, when there is a host to reach; without one R
    // prints to standard output and error and cannot be interrupted.
    explicit REngine(HostLink* host = nullptr);
    // Runs the close script when the engine is loaded; never throws.
    virtual ~REngine();

    // Loads R from rHome and starts it unless it already runs in this process. Throws
    // std::runtime_error; the engine stays unloaded after any failure.
    virtual void initialize(const wchar_t* rHome);
    // Parses the script and evaluates its expressions in order, stopping at the first R
    // error. Throws std::runtime_error.
    virtual void executeScript(const wchar_t* script);
    // Ends what R's own end would: runs the finalizers registered to run at exit, then closes
    // what scripts left open and asks the R package to close its project; errors propagate.
    // R keeps running.
    virtual void terminate();

  private:
    // The lines of a failure are named only for the model's own scripts, not for the close
    // script the stop runs.
    void evaluateScript(const wchar_t* script, bool namesLines);
    void runExitFinalizers();

    std::unique_ptr<RApi> m_Api;
    HostLink* m_Host;
};

}  // namespace r4vorpa
