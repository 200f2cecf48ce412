// An executable model of the plug-in's lifecycle as the host sees it: the nesting of starts
// and stops, whether scripts run, what R keeps from script to script and across restarts
// (R is started once per process), whether the R package has a project open, and the
// errors each call raises in the host.
#pragma once

#include <string>
#include <vector>

#include "Step.h"

namespace lifecyclemodel {

// A call of one exported procedure; a start or script without argument passes null.
struct Call {
    Procedure procedure;
    bool hasArgument = false;
    std::wstring argument;
};

// R's own messages may carry more (a position, a line) after the part the model knows.
struct ExpectedError {
    std::wstring location;
    std::wstring messageStart;
};

struct Prediction {
    Call call;
    std::vector<ExpectedError> errors;
};

struct ModelPaths {
    std::wstring goodHome;
    std::wstring homeWithoutR;  // a directory without lib/libR.so
    std::wstring missingHome;
    std::wstring project;
};

class LifecycleModel {
  public:
    // A model with a deliberately wrong rule (a failed start counts as a start) shows that a
    // disagreement is found and shrunk.
    explicit LifecycleModel(ModelPaths paths, bool failedStartCounts = false);

    // The call for the step and what it raises; the model moves on as the plug-in should.
    Prediction next(const Step& step);

    // Nesting, counter and project, for a report.
    std::wstring describe() const;

  private:
    Prediction start(Home home);
    Prediction script(Script script);
    Prediction stop();
    Prediction reload();
    void endEngine();
    std::wstring homePath(Home home) const;

    ModelPaths m_Paths;
    bool m_FailedStartCounts;
    int m_Nesting = 0;           // starts not yet matched by a stop
    bool m_RStarted = false;     // R, once started, runs until the process ends
    int m_Counter = 0;           // R's global `counter`, kept for the life of the process
    bool m_ProjectOpen = false;  // opened by the R package, closed by the last stop
};

// The call as a line of C, for a reproduction.
std::wstring showCall(const Call& call);

}  // namespace lifecyclemodel
