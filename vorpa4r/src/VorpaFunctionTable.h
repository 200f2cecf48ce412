// The engine functions the package may call, each under its operation name on the facade.
// The enumeration, name table and accessors of the loader and the facade's operations and
// forwards are generated from this table; each function's signature comes from the engine
// contract (vorpa_engine.h), so a new engine function is a row of the contract and a row here.
//
// X(enumerator, operation, engine symbol, (parameters), (arguments))
#ifndef VORPA4R_VORPAFUNCTIONTABLE_H
#define VORPA4R_VORPAFUNCTIONTABLE_H

// ProjectClose is listed on its own: the facade does more than forward it.
#define VORPA_PROJECT_CLOSE_FUNCTION(X)                                                 \
    X(FCN_ProjectClose, ProjectClose, VorpaProjectClose, (int handle, int interactive), \
      (handle, interactive))

// The parameter and argument lists are in parentheses so that their commas don't split them into
// separate macro arguments. The loader turns the third column into text for its dlsym lookup and
// takes the accessor's type from the declaration of that same name, so it must be the exact
// exported symbol even where the operation is named differently: SetAddElement resolves
// VorpaSetAddElementRecursiveW. A row added here becomes mandatory, and Load refuses a library
// without that symbol unless isOptional in VorpaLoader.cpp lists the enumerator. The two Multi
// rows are listed there, so their accessors can return null even with a library loaded and need a
// check before the call.
#define VORPA_FORWARDED_FUNCTIONS(X)                                                              \
    X(FCN_ProjectOpen, ProjectOpen, VorpaServerProjectOpenW, (wchar_t * proj, int* handle),       \
      (proj, handle))                                                                             \
    X(FCN_VorpaAttributeNameW, AttributeNameW, VorpaAttributeNameW,                               \
      (int attr, VorpaStringW* text), (attr, text))                                               \
    X(FCN_VorpaValueCard, ValueCard, VorpaValueCard, (int handle, int* card), (handle, card))     \
    X(FCN_VorpaAttributeDimension, AttributeDimension, VorpaAttributeDimension,                   \
      (int handle, int* full, int* sliced), (handle, full, sliced))                               \
    X(FCN_VorpaValueResetHandle, ValueResetHandle, VorpaValueResetHandle, (int handle), (handle)) \
    X(FCN_VorpaValueNextW, ValueNextW, VorpaValueNextW,                                           \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                       \
    X(FCN_VorpaAPILastError, APILastError, VorpaAPILastErrorW, (int* code, wchar_t* message),     \
      (code, message))                                                                            \
    X(FCN_VorpaIdentifierHandleCreateW, IdentifierHandleCreateW, VorpaIdentifierHandleCreateW,    \
      (wchar_t * name, int* domain, int* slicing, int flags, int* handle),                        \
      (name, domain, slicing, flags, handle))                                                     \
    X(FCN_VorpaAttributeDeclarationDomain, AttributeDeclarationDomain,                            \
      VorpaAttributeDeclarationDomain, (int handle, int* sethandle), (handle, sethandle))         \
    X(FCN_VorpaSetOrdinalToElement, SetOrdinalToElement, VorpaSetOrdinalToElement,                \
      (int handle, int ordinal, int* element), (handle, ordinal, element))                        \
    X(FCN_VorpaSetElementToNameW, SetElementToNameW, VorpaSetElementToNameW,                      \
      (int handle, int element, VorpaStringW* name), (handle, element, name))                     \
    X(FCN_VorpaAttributeRootDomain, AttributeRootDomain, VorpaAttributeRootDomain,                \
      (int handle, int* domain), (handle, domain))                                                \
    X(FCN_VorpaAttributeStorage, AttributeStorage, VorpaAttributeStorage,                         \
      (int handle, int* storage), (handle, storage))                                              \
    X(FCN_VorpaAttributeType, AttributeType, VorpaAttributeType, (int handle, int* type),         \
      (handle, type))                                                                             \
    X(FCN_VorpaIdentifierHandleDelete, IdentifierHandleDelete, VorpaIdentifierHandleDelete,       \
      (int handle), (handle))                                                                     \
    X(FCN_VorpaAttributeElementRange, AttributeElementRange, VorpaAttributeElementRange,          \
      (int handle, int* sethandle), (handle, sethandle))                                          \
    X(FCN_VorpaValueRetrieveW, ValueRetrieveW, VorpaValueRetrieveW,                               \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                       \
    X(FCN_VorpaValueNextMultiW, ValueNextMultiW, VorpaValueNextMultiW,                            \
      (int handle, int* n, int* tuple, VorpaValueW* value), (handle, n, tuple, value))            \
    X(FCN_VorpaValueAssignW, ValueAssignW, VorpaValueAssignW,                                     \
      (int handle, int* tuple, VorpaValueW* value), (handle, tuple, value))                       \
    X(FCN_VorpaIdentifierEmpty, IdentifierEmpty, VorpaIdentifierEmpty, (int handle), (handle))    \
    X(FCN_VorpaSetAddElement, SetAddElement, VorpaSetAddElementRecursiveW,                        \
      (int handle, wchar_t* newElementLabel, int* element), (handle, newElementLabel, element))   \
    X(FCN_VorpaValueAssignMultiW, ValueAssignMultiW, VorpaValueAssignMultiW,                      \
      (int handle, int n, int* tuple, VorpaValueW* value), (handle, n, tuple, value))

// Row order sets the enumerator values, which index the loader's cache of addresses:
// FCN_ProjectClose is 0, the 22 forwarded rows take 1 to 22, and ALL, placed after them, is 23,
// the size of that cache. A new row therefore enlarges the cache by itself, and reordering rows is
// harmless as long as everything that uses the values is rebuilt. The rows are joined with no
// separator, so each X has to supply its own, as the loader does with a comma after an enumerator
// and a semicolon after an emplace. A function belongs in just one of the two lists, since a
// repeated row would define its enumerator and accessor twice.
#define VORPA_FUNCTIONS(X) VORPA_PROJECT_CLOSE_FUNCTION(X) VORPA_FORWARDED_FUNCTIONS(X)

#endif
