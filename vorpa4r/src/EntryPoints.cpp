// The .Call entry points under their published names, vorpa4r_<function>, and their
// registration with R under those names and the names the generated wrappers carry
// (_vorpa4r_<function>), both reaching the check for a pending interrupt. Dynamic lookup
// stays on, so callers may also find them by symbol name.
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include "DeferredStrings.h"

#define VORPA4R_VISIBLE __attribute__((visibility("default")))

// X(function, argument count, (parameters), (arguments))
#define VORPA4R_ENTRY_POINTS(X)                                                                 \
    X(LoadVorpa, 1, (SEXP pathSEXP), (pathSEXP))                                                \
    X(OpenProject, 1, (SEXP projectPathSEXP), (projectPathSEXP))                                \
    X(LoadVorpaAndOpenProject, 2, (SEXP pathSEXP, SEXP projectPathSEXP),                        \
      (pathSEXP, projectPathSEXP))                                                              \
    X(CloseProject, 0, (), ())                                                                  \
    X(TestLoadedApi, 1, (SEXP pathSEXP), (pathSEXP))                                            \
    X(GetData, 1, (SEXP identifierNameSEXP), (identifierNameSEXP))                              \
    X(SetData, 3, (SEXP dataSEXP, SEXP identifierNameSEXP, SEXP modeForUnknownElementsSEXP),    \
      (dataSEXP, identifierNameSEXP, modeForUnknownElementsSEXP))                               \
    X(UpdateData, 3, (SEXP dataSEXP, SEXP identifierNameSEXP, SEXP modeForUnknownElementsSEXP), \
      (dataSEXP, identifierNameSEXP, modeForUnknownElementsSEXP))

// A call holds interrupts while it runs (InterruptsHeld.h), and R acts on one that came
// meanwhile only at its next check, up to a thousand evaluations later: a script that calls
// the package in a loop ran on for a second and more after the modeller pressed stop. The
// check is made here, once the call's C++ frames are gone and its result is complete.
static SEXP actOnPendingInterrupt(SEXP result) {
    PROTECT(result);
    R_CheckUserInterrupt();
    UNPROTECT(1);
    return result;
}

extern "C" {

#define VORPA4R_FORWARD(function, count, parameters, arguments)      \
    SEXP _vorpa4r_##function parameters;                             \
    VORPA4R_VISIBLE SEXP vorpa4r_##function parameters {             \
        return actOnPendingInterrupt(_vorpa4r_##function arguments); \
    }
VORPA4R_ENTRY_POINTS(VORPA4R_FORWARD)
#undef VORPA4R_FORWARD
}

// R's routine table holds every entry point under one untyped function pointer type.
template <typename F>
static DL_FUNC entry(F function) {
    return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(function));
}

extern "C" {

static const R_CallMethodDef CallEntries[] = {
#define VORPA4R_REGISTER(function, count, parameters, arguments) \
    {"vorpa4r_" #function, entry(&vorpa4r_##function), count},   \
        {"_vorpa4r_" #function, entry(&vorpa4r_##function), count},
    VORPA4R_ENTRY_POINTS(VORPA4R_REGISTER)
#undef VORPA4R_REGISTER
        {nullptr, nullptr, 0}};

VORPA4R_VISIBLE void R_init_vorpa4r(DllInfo* dll) {
    R_registerRoutines(dll, nullptr, CallEntries, nullptr, nullptr);
    R_useDynamicSymbols(dll, TRUE);
    R::DeferredStrings::registerClass(dll);
}
}
