#include "CallGuard.h"

namespace vorpasim {
namespace {
double g_EngineCalls = 0;
// Assignments left before the armed failure; 0 means none is armed.
int g_AssignsBeforeFailure = 0;
// Whether every assignment after the armed failure fails too, and whether that has begun.
bool g_FailuresPersist = false;
bool g_Failing = false;
// Calls that read values left before the armed failure; 0 means none is armed.
int g_ReadsBeforeFailure = 0;
}  // namespace

void countEngineCall() { ++g_EngineCalls; }

double engineCallCount() { return g_EngineCalls; }

void armAssignFailure(int count, bool persisting) {
    g_AssignsBeforeFailure = count > 0 ? count : 0;
    g_FailuresPersist = persisting && g_AssignsBeforeFailure > 0;
    g_Failing = false;
}

void refuseIfArmed() {
    if (g_Failing || (g_AssignsBeforeFailure > 0 && --g_AssignsBeforeFailure == 0)) {
        g_Failing = g_FailuresPersist;
        throw EngineError(ErrorCode::Internal, L"the engine refused the value (armed failure)");
    }
}

void armReadFailure(int count) { g_ReadsBeforeFailure = count > 0 ? count : 0; }

void failReadIfArmed() {
    if (g_ReadsBeforeFailure > 0 && --g_ReadsBeforeFailure == 0)
        throw EngineError(ErrorCode::Internal,
                          L"out of memory while reading values (armed failure)");
}

}  // namespace vorpasim
