#pragma once

// The engine functions an interface object may call, written once for all nine classes. The
// order fixes each function's entry in the objects' function tables: the order in which the
// interface's operations first name them, an N operation and its S twin sharing one entry.
//
// Kinds: Plain functions carry no strings and are "Vorpa" + name in every engine; Text
// functions take or give strings and get the engine's A or W suffix on 3.14 engines; Bare
// functions are looked up by their name alone.
#define VORPAIFC_ENGINE_FUNCTIONS(X)         \
    X(AttributeName, Text)                   \
    X(AttributeType, Plain)                  \
    X(AttributeStorage, Plain)               \
    X(AttributeDefault, Text)                \
    X(AttributeDimension, Plain)             \
    X(AttributeRootDomain, Plain)            \
    X(AttributeDeclarationDomain, Plain)     \
    X(AttributeCallDomain, Plain)            \
    X(AttributeRestriction, Plain)           \
    X(AttributeSlicing, Plain)               \
    X(AttributePermutation, Plain)           \
    X(AttributeFlagsSet, Plain)              \
    X(AttributeFlagsGet, Plain)              \
    X(AttributeElementRange, Plain)          \
    X(AttributeCompoundDimension, Plain)     \
    X(AttributeCompoundDomain, Plain)        \
    X(AttributeSetUnit, Text)                \
    X(AttributeGetUnit, Text)                \
    X(IdentifierHandleCreate, Text)          \
    X(IdentifierHandleCreatePermuted, Text)  \
    X(IdentifierHandleDelete, Plain)         \
    X(IdentifierEmpty, Plain)                \
    X(IdentifierCleanup, Plain)              \
    X(IdentifierUpdate, Plain)               \
    X(IdentifierDataVersion, Plain)          \
    X(IdentifierSetUnit, Text)               \
    X(IdentifierGetUnit, Text)               \
    X(ValueCard, Plain)                      \
    X(ValueResetHandle, Plain)               \
    X(ValueSearch, Text)                     \
    X(ValueNext, Text)                       \
    X(ValueNextMulti, Text)                  \
    X(ValueRetrieve, Text)                   \
    X(ValueAssign, Text)                     \
    X(ValueAssignMulti, Text)                \
    X(ValueDoubleToMapval, Plain)            \
    X(ValueMapvalToDouble, Plain)            \
    X(SetElementNumber, Text)                \
    X(SetAddElement, Text)                   \
    X(SetAddElementMulti, Plain)             \
    X(SetAddElementRecursive, Text)          \
    X(SetAddElementRecursiveMulti, Plain)    \
    X(SetDeleteElement, Plain)               \
    X(SetDeleteElementMulti, Plain)          \
    X(SetRenameElement, Text)                \
    X(SetElementToOrdinal, Plain)            \
    X(SetElementToName, Text)                \
    X(SetOrdinalToElement, Plain)            \
    X(SetOrdinalToName, Text)                \
    X(SetNameToElement, Text)                \
    X(SetNameToOrdinal, Text)                \
    X(SetCompoundToTuple, Plain)             \
    X(SetTupleToCompound, Plain)             \
    X(SetAddTupleToCompound, Plain)          \
    X(SetAddTupleToCompoundRecursive, Plain) \
    X(SetIsCalendar, Plain)                  \
    X(SetElementToDate, Plain)               \
    X(SetDateToElement, Plain)               \
    X(ProcedureHandleCreate, Text)           \
    X(ProcedureHandleDelete, Plain)          \
    X(ProcedureArgumentHandleCreate, Plain)  \
    X(ProcedureRun, Text)                    \
    X(ProcedureAsyncRunCreate, Text)         \
    X(ProcedureAsyncRunDelete, Plain)        \
    X(ProcedureAsyncRunStatus, Plain)        \
    X(APIPassMessage, Text)                  \
    X(APIStatus, Plain)                      \
    X(APILastError, Text)                    \
    X(ProjectOpen, Text)                     \
    X(ServerProjectOpen, Text)               \
    X(ProjectClose, Plain)                   \
    X(ProjectSwitch, Text)                   \
    X(ProjectWindow, Plain)                  \
    X(ProjectInterface, Plain)               \
    X(ControlGet, Plain)                     \
    X(ControlRelease, Plain)                 \
    X(InterruptCallbackInstall, Plain)       \
    X(InterruptPending, Plain)               \
    X(ThreadAttach, Plain)                   \
    X(ThreadDetach, Plain)                   \
    X(ErrorStatus, Plain)                    \
    X(ErrorCount, Plain)                     \
    X(ErrorMessage, Text)                    \
    X(ErrorSeverity, Plain)                  \
    X(ErrorCode, Text)                       \
    X(ErrorCategory, Text)                   \
    X(ErrorNumberOfLocations, Plain)         \
    X(ErrorFilename, Text)                   \
    X(ErrorNode, Text)                       \
    X(ErrorAttributeName, Text)              \
    X(ErrorLine, Plain)                      \
    X(ErrorColumn, Plain)                    \
    X(ErrorDelete, Plain)                    \
    X(ErrorClear, Plain)                     \
    X(ErrorRaise, Text)                      \
    X(AddVirtualDataFileSystem, Bare)        \
    X(RemoveVirtualDataFileSystem, Bare)     \
    X(NewCasesUse64Bit, Bare)                \
    X(VorpaGetEventBus, Bare)

#include <cstddef>

namespace vorpaifc_2_11 {

enum class EngineFunction : int {
#define VORPAIFC_ENUM_ENTRY(name, kind) name,
    VORPAIFC_ENGINE_FUNCTIONS(VORPAIFC_ENUM_ENTRY)
#undef VORPAIFC_ENUM_ENTRY
        Count
};

// How an engine generation names its string-carrying functions.
enum class EngineNaming { Plain, A, W };

// Every object reserves one entry more than there are functions.
constexpr std::size_t kFunctionTableSize = 100;
static_assert(static_cast<std::size_t>(EngineFunction::Count) < kFunctionTableSize,
              "function table too small");

// The exact name looked up for a function under a naming scheme, e.g. "VorpaAttributeNameW".
const char* EngineFunctionName(EngineFunction function, EngineNaming naming);

}  // namespace vorpaifc_2_11
