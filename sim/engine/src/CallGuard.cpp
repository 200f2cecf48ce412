#include "CallGuard.h"

namespace vorpasim {
namespace {
double g_EngineCalls = 0;
// Assignments left before the armed failure; 0 means none is armed.
int g_AssignsBeforeFailure = 0;
}  // namespace

void countEngineCall() { ++g_EngineCalls; }

double engineCallCount() { return g_EngineCalls; }

void armAssignFailure(int count) { g_AssignsBeforeFailure = count > 0 ? count : 0; }

void refuseIfArmed() {
    if (g_AssignsBeforeFailure > 0 && --g_AssignsBeforeFailure == 0)
        throw EngineError(ErrorCode::Internal, L"the engine refused the value (armed failure)");
}

}  // namespace vorpasim
