// The entry points of R's shared library that the engine uses, resolved by name at run time:
// the plug-in is not linked against R, it loads <R home>/lib/libR.so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/NonCopyable.h"

namespace r4vorpa {

// R's opaque object handle; the engine never looks inside.
using SEXP = struct SEXPREC*;

namespace rtypes {
using InitEmbeddedR = int (*)(int, char**);
using EndEmbeddedR = void (*)(int);
using Protect = SEXP (*)(SEXP);
using Unprotect = void (*)(int);
using AllocVector = SEXP (*)(unsigned int, std::ptrdiff_t);
using SetStringElt = void (*)(SEXP, std::ptrdiff_t, SEXP);
using MkChar = SEXP (*)(const char*);
using ParseVector = SEXP (*)(SEXP, int, int*, SEXP);
using Length = int (*)(SEXP);
using TryEval = SEXP (*)(SEXP, SEXP, int*);
using CurErrorBuf = const char* (*)();
using VectorElt = SEXP (*)(SEXP, std::ptrdiff_t);
using Variable = SEXP*;
using ToplevelExec = int (*)(void (*)(void*), void*);
using SetupMainloop = void (*)();
using CleanTempDir = void (*)();
using CleanUpHook = void (*)(int, int, int);
using Error = void (*)(const char*, ...);
using ErrorCall = void (*)(SEXP, const char*, ...);
using PolledEvents = void (*)();
using ReadConsole = int (*)(const char*, unsigned char*, int, int);
using WriteConsole = void (*)(const char*, int);
using WriteConsoleEx = void (*)(const char*, int, int);
using Eval = SEXP (*)(SEXP, SEXP);
using PreserveObject = void (*)(SEXP);
using RunExitFinalizers = void (*)();
using GetAttrib = SEXP (*)(SEXP, SEXP);
using Install = SEXP (*)(const char*);
using Integer = int* (*)(SEXP);
using MkCharCE = SEXP (*)(const char*, int);
using NewEnv = SEXP (*)(SEXP, int, int);
using JumpToToplevel = void (*)();
using Lang2 = SEXP (*)(SEXP, SEXP);
using MkString = SEXP (*)(const char*);
}  // namespace rtypes

// The fourteen required names, in the order in which they are resolved. The last two are R
// variables: the record holds their addresses and the engine reads them at each use.
#define R4VORPA_REQUIRED_R_ENTRIES(X)          \
    X(Rf_initEmbeddedR, rtypes::InitEmbeddedR) \
    X(Rf_endEmbeddedR, rtypes::EndEmbeddedR)   \
    X(Rf_protect, rtypes::Protect)             \
    X(Rf_unprotect, rtypes::Unprotect)         \
    X(Rf_allocVector, rtypes::AllocVector)     \
    X(SET_STRING_ELT, rtypes::SetStringElt)    \
    X(Rf_mkChar, rtypes::MkChar)               \
    X(R_ParseVector, rtypes::ParseVector)      \
    X(Rf_length, rtypes::Length)               \
    X(R_tryEval, rtypes::TryEval)              \
    X(R_curErrorBuf, rtypes::CurErrorBuf)      \
    X(VECTOR_ELT, rtypes::VectorElt)           \
    X(R_NilValue, rtypes::Variable)            \
    X(R_GlobalEnv, rtypes::Variable)

// Parts of R's embedding interface that a host needs but that an R build may lack; their
// absence is not an error, the engine then does without them.
#define R4VORPA_OPTIONAL_R_ENTRIES(X)                 \
    X(R_ToplevelExec, rtypes::ToplevelExec)           \
    X(Rf_initialize_R, rtypes::InitEmbeddedR)         \
    X(setup_Rmainloop, rtypes::SetupMainloop)         \
    X(R_Interactive, int*)                            \
    X(R_CleanTempDir, rtypes::CleanTempDir)           \
    X(ptr_R_CleanUp, rtypes::CleanUpHook*)            \
    X(Rf_error, rtypes::Error)                        \
    X(R_SignalHandlers, int*)                         \
    X(R_CStackStart, std::uintptr_t*)                 \
    X(R_CStackLimit, std::uintptr_t*)                 \
    X(R_CStackDir, int*)                              \
    X(R_OldCStackLimit, std::uintptr_t*)              \
    X(Rf_errorcall, rtypes::ErrorCall)                \
    X(R_PolledEvents, rtypes::PolledEvents*)          \
    X(R_wait_usec, int*)                              \
    X(R_interrupts_pending, int*)                     \
    X(R_interrupts_suspended, int*)                   \
    X(ptr_R_ReadConsole, rtypes::ReadConsole*)        \
    X(ptr_R_WriteConsole, rtypes::WriteConsole*)      \
    X(ptr_R_WriteConsoleEx, rtypes::WriteConsoleEx*)  \
    X(R_Outputfile, std::FILE**)                      \
    X(R_Consolefile, std::FILE**)                     \
    X(R_ParseError, int*)                             \
    X(R_ParseErrorMsg, char*)                         \
    X(R_ParseContext, char*)                          \
    X(R_ParseContextLast, int*)                       \
    X(R_ParseContextLine, int*)                       \
    X(Rf_eval, rtypes::Eval)                          \
    X(R_PreserveObject, rtypes::PreserveObject)       \
    X(R_ReleaseObject, rtypes::PreserveObject)        \
    X(R_RunExitFinalizers, rtypes::RunExitFinalizers) \
    X(Rf_getAttrib, rtypes::GetAttrib)                \
    X(Rf_install, rtypes::Install)                    \
    X(INTEGER, rtypes::Integer)                       \
    X(R_NewEnv, rtypes::NewEnv)                       \
    X(Rf_mkCharCE, rtypes::MkCharCE)                  \
    X(R_EmptyEnv, rtypes::Variable)                   \
    X(R_BaseEnv, rtypes::Variable)                    \
    X(Rf_jump_to_toplevel, rtypes::JumpToToplevel)    \
    X(Rf_lang2, rtypes::Lang2)                        \
    X(Rf_mkString, rtypes::MkString)                  \
    X(R_Srcref, rtypes::Variable)

// Owns one loader handle on libR and the addresses resolved through it.
class RApi : Common::NonCopyable {
  public:
#define R4VORPA_DECLARE_ENTRY(name, type) type name = nullptr;
    R4VORPA_REQUIRED_R_ENTRIES(R4VORPA_DECLARE_ENTRY)
    R4VORPA_OPTIONAL_R_ENTRIES(R4VORPA_DECLARE_ENTRY)
#undef R4VORPA_DECLARE_ENTRY

    // Opens the library with RTLD_NOW only (R's symbols stay out of the global scope).
    // Throws the could-not-locate text when it does not open.
    explicit RApi(const std::string& libraryPath);
    ~RApi();

    // Resolves the required names in order and stops at the first that is missing, which it
    // throws as the could-not-resolve text; then the optional ones.
    void resolve();

    // True once R has been started in this process through this library, by any engine,
    // even one of an earlier load of the plug-in: R's global environment exists.
    bool rIsRunning() const;

    // Keeps the library mapped for the rest of the process: R cannot be unloaded once it
    // has run, whatever happens to the handles of the engines.
    void pinLoaded() const;

  private:
    void release();

    std::string m_LibraryPath;
    void* m_Handle = nullptr;
};

}  // namespace r4vorpa
