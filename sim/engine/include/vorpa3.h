// C interface of the simulated Vorpa engine library, libvorpa3.so: the engine's contract
// (vorpa_engine.h, a copy of the project's one table of engine functions), exported, and the
// simulator's own diagnostics.
#ifndef VORPA_SIM_VORPA3_H
#define VORPA_SIM_VORPA3_H

#define VORPA_API __attribute__((visibility("default")))
#define VORPA_ENGINE_API VORPA_API
#include "vorpa_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Simulator diagnostics: not part of the real engine. -------------------------------

// Handles handed out and not yet deleted, so tests can prove that callers do not leak.
VORPA_API int VorpaSimLiveHandleCount(void);
// The same for R's .C interface, which can only call functions of pointer arguments.
VORPA_API void VorpaSimLiveHandleCountC(int* count);

// Calls of the engine functions above since the library was loaded (the simulator's own
// diagnostics and saving excepted), in .C form.
VORPA_API void VorpaSimEngineCallCountC(double* count);

// Errors raised through VorpaErrorRaiseW since the last clear, oldest first. Text results
// follow the string-record convention (capacity in, full length + 1 out).
VORPA_API int VorpaSimRaisedErrorCount(void);
VORPA_API int VorpaSimRaisedError(int index, int* severity, VorpaStringW* message,
                                  VorpaStringW* location);
VORPA_API void VorpaSimClearRaisedErrors(void);

// Makes the count-th VorpaValueAssignW from now fail, as a real engine may refuse a value
// that passed every check of the caller; 0 or less disarms it. In .C form for R's tests.
VORPA_API void VorpaSimFailAssignAfterC(int* count);
// The same, and every value assigned after that one fails too until either function disarms
// it, as an engine that ran out of memory may refuse a write and the putting back of its values.
VORPA_API void VorpaSimFailAssignsFromC(int* count);
// Makes the count-th VorpaValueNextW or VorpaValueNextMultiW from now fail, once, as an
// engine may that runs out of memory partway through handing out values; 0 or less disarms it.
VORPA_API void VorpaSimFailReadAfterC(int* count);

// The host's side of the interrupt: request (safe in a signal handler) and clear it.
VORPA_API void VorpaSimInterruptRequest(void);
VORPA_API void VorpaSimInterruptClear(void);
// Where passed messages go: the host's message window (null: nowhere).
typedef void (*VorpaSimMessageHandler)(int severity, const wchar_t* message);
VORPA_API void VorpaSimMessageHandlerInstall(VorpaSimMessageHandler handler);

// Writes the open project's current data to a file in the project JSON format.
VORPA_API int VorpaSimProjectSaveW(const wchar_t* path);

#ifdef __cplusplus
}
#endif

#endif
