// The engine's C records and function signatures, declared here rather than taken from
// any engine header: the package must work against whichever libvorpa3.so it is given.
#ifndef VORPA4R_ENGINETYPES_H
#define VORPA4R_ENGINETYPES_H

#include <cwchar>

extern "C" {

// A string result: the caller points String at its buffer and puts its capacity in
// characters into Length; the engine reports the full text length + 1 back in Length.
struct tagVorpaStringW {
    int Length;
    wchar_t* String;
};

// A value record. Double and Int share their storage with Length.
union tagVorpaValueW {
    struct {
        int Length;
        wchar_t* String;
    };
    double Double;
    int Int;
};

union tagVorpaValue {
    struct {
        int Length;
        char* String;
    };
    double Double;
    int Int;
};
}

typedef tagVorpaStringW VorpaStringW;
typedef tagVorpaValueW VorpaValueW;
typedef tagVorpaValue VorpaValue;

static_assert(sizeof(VorpaValueW) == 16, "the engine's value record is 16 bytes");
static_assert(sizeof(VorpaStringW) == 16, "the engine's string record is 16 bytes");

namespace Vorpa {

extern "C" {
typedef int (*fnProjectOpen)(wchar_t* proj, int* handle);
typedef int (*fnProjectClose)(int handle, int interactive);
typedef int (*fnProcedureHandleCreateA)(char* procedure, int* handle, int* nargs, int* argtype);
typedef int (*fnProcedureArgumentHandleCreate)(int prochandle, int argnumber, int* arghandle);
typedef int (*fnAttributeNameW)(int attr, VorpaStringW* text);
typedef int (*fnValueCard)(int handle, int* card);
typedef int (*fnAttributeDimension)(int handle, int* full, int* sliced);
typedef int (*fnValueResetHandle)(int handle);
typedef int (*fnValueNextW)(int handle, int* tuple, VorpaValueW* value);
typedef int (*fnAPILastError)(int* code, wchar_t* message);
typedef int (*fnIdentifierHandleCreateW)(wchar_t* name, int* domain, int* slicing, int flags,
                                         int* handle);
typedef int (*fnAttributeDeclarationDomain)(int handle, int* sethandle);
typedef int (*fnSetOrdinalToElement)(int handle, int ordinal, int* element);
typedef int (*fnSetElementToNameW)(int handle, int element, VorpaStringW* name);
typedef int (*fnAttributeRootDomain)(int handle, int* domain);
typedef int (*fnAttributeStorage)(int handle, int* storage);
typedef int (*fnAttributeType)(int handle, int* type);
typedef int (*fnIdentifierHandleDelete)(int handle);
typedef int (*fnAttributeElementRange)(int handle, int* sethandle);
typedef int (*fnValueRetrieveW)(int handle, int* tuple, VorpaValueW* value);
typedef int (*fnValueRetrieve)(int handle, int* tuple, VorpaValue* value);
typedef int (*fnValueNextMultiW)(int handle, int* n, int* tuple, VorpaValueW* value);
typedef int (*fnValueAssignW)(int handle, int* tuple, VorpaValueW* value);
typedef int (*fnValueAssignA)(int handle, int* tuple, VorpaValue* value);
typedef int (*fnIdentifierEmpty)(int handle);
typedef int (*fnSetAddElement)(int handle, wchar_t* newElementLabel, int* element);
typedef int (*fnValueAssignMultiW)(int handle, int n, int* tuple, VorpaValueW* value);
}

}  // namespace Vorpa

#endif
