#include "CallGuard.h"

namespace vorpasim {
namespace {
double g_EngineCalls = 0;
// Assignments left before the armed failure; 0 means none is armed.
int g_AssignsBeforeFailure = 0;
// Whether every assignment after the armed failure fails too, and whether that has begun.
bool g_FailuresPersist = false;
bool g_Failing = false;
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

}  // namespace vorpasim
