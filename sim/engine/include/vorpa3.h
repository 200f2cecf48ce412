// C interface of the simulated Vorpa engine library, libvorpa3.so.
//
// The names, signatures and records are those of the real engine; callers in this
// project declare their own copies (they must work against the real library too), so
// this header is for the simulator and its tests only.
#ifndef VORPA_SIM_VORPA3_H
#define VORPA_SIM_VORPA3_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VORPA_API __attribute__((visibility("default")))

// A string result: the caller points String at its buffer and puts the capacity in
// characters into Length; the engine writes at most Length - 1 characters and a NUL and
// sets Length to the full text length + 1.
typedef struct tagVorpaStringW {
    int Length;
    wchar_t* String;
} VorpaStringW;

typedef struct tagVorpaString {
    int Length;
    char* String;
} VorpaString;

// A value: a number overwrites Length, because the three share storage.
typedef union tagVorpaValueW {
    struct {
        int Length;
        wchar_t* String;
    };
    double Double;
    int Int;
} VorpaValueW;

typedef union tagVorpaValue {
    struct {
        int Length;
        char* String;
    };
    double Double;
    int Int;
} VorpaValue;

VORPA_API int VorpaServerProjectOpenW(const wchar_t* project, int* handle);
VORPA_API int VorpaProjectClose(int handle, int interactive);
VORPA_API int VorpaAPILastErrorW(int* code, wchar_t* message);

VORPA_API int VorpaIdentifierHandleCreateW(const wchar_t* name, int* domain, int* slicing,
                                           int flags, int* handle);
VORPA_API int VorpaIdentifierHandleDelete(int handle);

VORPA_API int VorpaAttributeNameW(int handle, VorpaStringW* name);
VORPA_API int VorpaAttributeType(int handle, int* type);
VORPA_API int VorpaAttributeStorage(int handle, int* storage);
VORPA_API int VorpaAttributeElementRange(int handle, int* setHandle);
VORPA_API int VorpaAttributeDimension(int handle, int* full, int* sliced);
VORPA_API int VorpaAttributeRootDomain(int handle, int* domain);
VORPA_API int VorpaAttributeDeclarationDomain(int handle, int* domain);

VORPA_API int VorpaValueCard(int handle, int* card);
VORPA_API int VorpaValueResetHandle(int handle);
VORPA_API int VorpaValueNextW(int handle, int* tuple, VorpaValueW* value);
VORPA_API int VorpaValueRetrieveW(int handle, int* tuple, VorpaValueW* value);
VORPA_API int VorpaValueAssignW(int handle, int* tuple, VorpaValueW* value);
VORPA_API int VorpaIdentifierEmpty(int handle);

// Arrays of values. VorpaValueNextMultiW continues the handle's iteration: *count says how
// many records the arrays hold on entry (tuple holds dimension ints per record, each text
// record its own buffer and capacity) and how many were filled on return, 0 after the last.
// VorpaValueAssignMultiW assigns count values in order; at a value it refuses it stops and
// returns 0, with the values before it assigned.
VORPA_API int VorpaValueNextMultiW(int handle, int* count, int* tuple, VorpaValueW* values);
VORPA_API int VorpaValueAssignMultiW(int handle, int count, int* tuple, VorpaValueW* values);

VORPA_API int VorpaSetOrdinalToElement(int handle, int ordinal, int* element);
VORPA_API int VorpaSetElementToNameW(int handle, int element, VorpaStringW* name);
VORPA_API int VorpaSetAddElementRecursiveW(int handle, const wchar_t* label, int* element);

VORPA_API int VorpaErrorRaiseW(int severity, const wchar_t* message, const wchar_t* location);

// The host's interrupt: pending from the moment the host requests it until the host clears
// it. The installed callback (null: none) is called with 1 when an interrupt is requested,
// possibly from a signal handler or another thread.
VORPA_API int VorpaInterruptCallbackInstall(int (*callback)(int));
VORPA_API int VorpaInterruptPending(void);
// One message for the host's message window; severity 0 for output, 1 for diagnostics.
VORPA_API int VorpaAPIPassMessageW(int severity, const wchar_t* message);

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
