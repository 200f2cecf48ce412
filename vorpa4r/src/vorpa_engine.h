// The engine's C contract: its records, its type and storage codes, and every engine
// function this system calls, with its signature. The master is contract/vorpa_engine.h; each
// deliverable that must build on its own keeps a byte-identical copy (make contract writes
// them), and the test suite compares them.
//
// Engine functions are rows of VORPA_ENGINE_FUNCTIONS: X(name, result, (parameters)).
// Including the file declares each of them, with VORPA_ENGINE_API in front (empty unless the
// includer defines it), so callers can take a function's type as decltype(&::name).
#ifndef VORPA_ENGINE_CONTRACT_H
#define VORPA_ENGINE_CONTRACT_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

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

// Identifier types as VorpaAttributeType reports them.
enum VorpaIdentifierTypeCode {
    VORPA_TYPE_NONE = 0,
    VORPA_TYPE_SIMPLE_SET_ROOT = 1,
    VORPA_TYPE_SIMPLE_SET_SUBSET = 2,
    VORPA_TYPE_COMPOUND_SET_ROOT = 11,
    VORPA_TYPE_COMPOUND_SET_SUBSET = 12,
    VORPA_TYPE_SET_RELATION = 20,
    VORPA_TYPE_SET_INDEXED = 21,
    VORPA_TYPE_PARAMETER_NUMERICS = 30,
    VORPA_TYPE_PARAMETER_ELEMENTS = 31,
    VORPA_TYPE_PARAMETER_STRINGS = 32,
    VORPA_TYPE_PARAMETER_UNITS = 33,
    VORPA_TYPE_VARIABLE = 40,
    VORPA_TYPE_VARIABLE_SUFFIX = 50,
    VORPA_TYPE_EQUATION_SUFFIX = 51,
    VORPA_TYPE_MODEL_SUFFIX = 52,
    VORPA_TYPE_FILE_TOKEN_SUFFIX = 53,
    VORPA_TYPE_INDEX = 60,
    VORPA_TYPE_ELEMENT_VARIABLE = 70
};

// How an identifier's values are stored, as VorpaAttributeStorage reports it.
enum VorpaStorageCode {
    VORPA_STORAGE_HANDLE = 0,
    VORPA_STORAGE_DOUBLE = 1,
    VORPA_STORAGE_INT = 2,
    VORPA_STORAGE_BINARY = 3,
    VORPA_STORAGE_STRING = 4
};

// VorpaValueNextMultiW continues the handle's iteration: *count says how many records the
// arrays hold on entry (tuple holds dimension ints per record, each text record its own
// buffer and capacity) and how many were filled on return, 0 after the last.
// VorpaValueAssignMultiW assigns count values in order; at a value it refuses it stops and
// returns 0, with the values before it assigned.
//
// The host's interrupt is pending from the moment the host requests it until the host clears
// it. The installed callback (null: none) is called with 1 when an interrupt is requested,
// possibly from a signal handler or another thread.
//
// VorpaAPIPassMessageW hands one message to the host's message window; severity 0 for
// output, 1 for diagnostics.
#define VORPA_ENGINE_FUNCTIONS(X)                                                             \
    X(VorpaServerProjectOpenW, int, (const wchar_t* project, int* handle))                    \
    X(VorpaProjectClose, int, (int handle, int interactive))                                  \
    X(VorpaAPILastErrorW, int, (int* code, wchar_t* message))                                 \
    X(VorpaIdentifierHandleCreateW, int,                                                      \
      (const wchar_t* name, int* domain, int* slicing, int flags, int* handle))               \
    X(VorpaIdentifierHandleDelete, int, (int handle))                                         \
    X(VorpaAttributeNameW, int, (int handle, VorpaStringW* name))                             \
    X(VorpaAttributeType, int, (int handle, int* type))                                       \
    X(VorpaAttributeStorage, int, (int handle, int* storage))                                 \
    X(VorpaAttributeElementRange, int, (int handle, int* setHandle))                          \
    X(VorpaAttributeDimension, int, (int handle, int* full, int* sliced))                     \
    X(VorpaAttributeRootDomain, int, (int handle, int* domain))                               \
    X(VorpaAttributeDeclarationDomain, int, (int handle, int* domain))                        \
    X(VorpaValueCard, int, (int handle, int* card))                                           \
    X(VorpaValueResetHandle, int, (int handle))                                               \
    X(VorpaValueNextW, int, (int handle, int* tuple, VorpaValueW* value))                     \
    X(VorpaValueRetrieveW, int, (int handle, int* tuple, VorpaValueW* value))                 \
    X(VorpaValueAssignW, int, (int handle, int* tuple, VorpaValueW* value))                   \
    X(VorpaIdentifierEmpty, int, (int handle))                                                \
    X(VorpaValueNextMultiW, int, (int handle, int* count, int* tuple, VorpaValueW* values))   \
    X(VorpaValueAssignMultiW, int, (int handle, int count, int* tuple, VorpaValueW* values))  \
    X(VorpaSetOrdinalToElement, int, (int handle, int ordinal, int* element))                 \
    X(VorpaSetElementToNameW, int, (int handle, int element, VorpaStringW* name))             \
    X(VorpaSetAddElementRecursiveW, int, (int handle, const wchar_t* label, int* element))    \
    X(VorpaErrorRaiseW, int, (int severity, const wchar_t* message, const wchar_t* location)) \
    X(VorpaInterruptCallbackInstall, int, (int (*callback)(int)))                             \
    X(VorpaInterruptPending, int, (void))                                                     \
    X(VorpaAPIPassMessageW, int, (int severity, const wchar_t* message))

#ifndef VORPA_ENGINE_API
#define VORPA_ENGINE_API
#endif

#define VORPA_ENGINE_DECLARE(name, result, parameters) VORPA_ENGINE_API result name parameters;
VORPA_ENGINE_FUNCTIONS(VORPA_ENGINE_DECLARE)
#undef VORPA_ENGINE_DECLARE

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(VorpaValueW) == 16, "the engine's value record is 16 bytes");
static_assert(sizeof(VorpaStringW) == 16, "the engine's string record is 16 bytes");
#endif

#endif
