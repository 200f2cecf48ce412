// The one table of engine functions the package may call. Every list derived from it (the
// loader's enumeration, name table and accessors, the facade's operations and forwards)
// is generated from this table, so an entry is added in one place only.
//
// X(value, enumerator, operation, engine symbol, argument bytes, (parameters), (arguments))
#ifndef VORPA4R_VORPAFUNCTIONTABLE_H
#define VORPA4R_VORPAFUNCTIONTABLE_H

// ProjectClose is listed on its own: the facade does more than forward it.
#define VORPA_PROJECT_CLOSE_FUNCTION(X)                                                         \
    X(1, FCN_ProjectClose, ProjectClose, "VorpaProjectClose", 8, (int handle, int interactive), \
      (handle, interactive))

#define VORPA_FORWARDED_FUNCTIONS(X)                                                               \
    X(0, FCN_ProjectOpen, ProjectOpen, "VorpaServerProjectOpenW", 16,                              \
      (wchar_t * proj, int* handle), (proj, handle))                                               \
    X(2, FCN_VorpaProcedureHandleCreateA, ProcedureHandleCreateA, "VorpaProcedureHandleCreateA",   \
      32, (char* procedure, int* handle, int* nargs, int* argtype),                                \
      (procedure, handle, nargs, argtype))                                                         \
    X(3, FCN_VorpaProcedureArgumentHandleCreate, ProcedureArgumentHandleCreate,                    \
      "VorpaProcedureArgumentHandleCreate", 16, (int prochandle, int argnumber, int* arghandle),   \
      (prochandle, argnumber, arghandle))                                                          \
    X(4, FCN_VorpaAttributeNameW, AttributeNameW, "VorpaAttributeNameW", 12,                       \
      (int attr, VorpaStringW* text), (attr, text))                                                \
    X(5, FCN_VorpaValueCard, ValueCard, "VorpaValueCard", 12, (int handle, int* card),             \
      (handle, card))                                                                              \
    X(6, FCN_VorpaAttributeDimension, AttributeDimension, "VorpaAttributeDimension", 20,           \
      (int handle, int* full, int* sliced), (handle, full, sliced))                                \
    X(7, FCN_VorpaValueResetHandle, ValueResetHandle, "VorpaValueResetHandle", 4, (int handle),    \
      (handle))                                                                                    \
    X(8, FCN_VorpaValueNextW, ValueNextW, "VorpaValueNextW", 20,                                   \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                        \
    X(9, FCN_VorpaAPILastError, APILastError, "VorpaAPILastErrorW", 16,                            \
      (int* code, wchar_t* message), (code, message))                                              \
    X(10, FCN_VorpaIdentifierHandleCreateW, IdentifierHandleCreateW,                               \
      "VorpaIdentifierHandleCreateW", 36,                                                          \
      (wchar_t * name, int* domain, int* slicing, int flags, int* handle),                         \
      (name, domain, slicing, flags, handle))                                                      \
    X(11, FCN_VorpaAttributeDeclarationDomain, AttributeDeclarationDomain,                         \
      "VorpaAttributeDeclarationDomain", 12, (int handle, int* sethandle), (handle, sethandle))    \
    X(12, FCN_VorpaSetOrdinalToElement, SetOrdinalToElement, "VorpaSetOrdinalToElement", 16,       \
      (int handle, int ordinal, int* element), (handle, ordinal, element))                         \
    X(13, FCN_VorpaSetElementToNameW, SetElementToNameW, "VorpaSetElementToNameW", 16,             \
      (int handle, int element, VorpaStringW* name), (handle, element, name))                      \
    X(14, FCN_VorpaAttributeRootDomain, AttributeRootDomain, "VorpaAttributeRootDomain", 12,       \
      (int handle, int* domain), (handle, domain))                                                 \
    X(15, FCN_VorpaAttributeStorage, AttributeStorage, "VorpaAttributeStorage", 12,                \
      (int handle, int* storage), (handle, storage))                                               \
    X(16, FCN_VorpaAttributeType, AttributeType, "VorpaAttributeType", 12,                         \
      (int handle, int* type), (handle, type))                                                     \
    X(17, FCN_VorpaIdentifierHandleDelete, IdentifierHandleDelete, "VorpaIdentifierHandleDelete",  \
      4, (int handle), (handle))                                                                   \
    X(18, FCN_VorpaAttributeElementRange, AttributeElementRange, "VorpaAttributeElementRange", 12, \
      (int handle, int* sethandle), (handle, sethandle))                                           \
    X(19, FCN_VorpaValueRetrieveW, ValueRetrieveW, "VorpaValueRetrieveW", 20,                      \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                        \
    X(20, FCN_VorpaValueRetrieve, ValueRetrieve, "VorpaValueRetrieve", 20,                         \
      (int handle, int* tuple, VorpaValue* value), (handle, tuple, value))                         \
    X(21, FCN_VorpaValueNextMultiW, ValueNextMultiW, "VorpaValueNextMultiW", 28,                   \
      (int handle, int* n, int* tuple, VorpaValueW* value), (handle, n, tuple, value))             \
    X(22, FCN_VorpaValueAssignW, ValueAssignW, "VorpaValueAssignW", 20,                            \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                        \
    X(23, FCN_VorpaValueAssignA, ValueAssignA, "VorpaValueAssignA", 20,                            \
      (int handle, int* tuple, VorpaValue* value), (handle, tuple, value))                         \
    X(24, FCN_VorpaIdentifierEmpty, IdentifierEmpty, "VorpaIdentifierEmpty", 4, (int handle),      \
      (handle))                                                                                    \
    X(25, FCN_VorpaSetAddElement, SetAddElement, "VorpaSetAddElementRecursiveW", 20,               \
      (int handle, wchar_t* newElementLabel, int* element), (handle, newElementLabel, element))    \
    X(26, FCN_VorpaValueAssignMultiW, ValueAssignMultiW, "VorpaValueAssignMultiW", 24,             \
      (int handle, int n, int* tuple, VorpaValueW* value), (handle, n, tuple, value))

#define VORPA_FUNCTIONS(X) VORPA_PROJECT_CLOSE_FUNCTION(X) VORPA_FORWARDED_FUNCTIONS(X)

#endif
