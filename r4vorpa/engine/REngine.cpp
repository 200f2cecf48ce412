#include "engine/REngine.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/LocaleText.h"
#include "engine/QuitGuard.h"
#include "engine/RApi.h"
#include "engine/ThreadStackScope.h"

namespace r4vorpa {

namespace {
const char* const installText =
    "Make sure that R is installed in your system. In case R is missing, install it and then "
    "close and reopen VORPA.";
const wchar_t* const closeScript = L"vorpa4r::CloseProject()";
constexpr unsigned int characterVectorType = 16;  // STRSXP

const char* parseFailure(unsigned int status) {
    switch (status) {
        case 0:
            return "R_tryEval: PARSE_NULL";
        case 2:
            return "R_tryEval: PARSE_INCOMPLETE";
        case 3:
            return "R_tryEval: PARSE_ERROR";
        case 4:
            return "R_tryEval: PARSE_EOF";
        default:
            return "R_tryEval: unknown error";
    }
}
constexpr unsigned int parseOk = 1;

// Balances the two protections of a script evaluation on every way out.
class ProtectionScope {
  public:
    explicit ProtectionScope(const RApi& api) : m_Api(api) {}
    ~ProtectionScope() {
        if (m_Count > 0) m_Api.Rf_unprotect(m_Count);
    }
    ProtectionScope(const ProtectionScope&) = delete;
    ProtectionScope& operator=(const ProtectionScope&) = delete;
    SEXP protect(SEXP object) {
        m_Api.Rf_protect(object);
        ++m_Count;
        return object;
    }

  private:
    const RApi& m_Api;
    int m_Count = 0;
};

std::string lastRError(const RApi& r) {
    const char* message = r.R_curErrorBuf();
    return std::string("R_tryEval: ") + (message ? message : "");
}

struct ParseCall {
    const RApi& r;
    SEXP source;
    int status;
    SEXP result;
};

void parseInR(void* data) noexcept {
    auto& call = *static_cast<ParseCall*>(data);
    call.result = call.r.R_ParseVector(call.source, -1, &call.status, *call.r.R_NilValue);
}

// R's parser reports some faults (an unknown escape in a string, for one) as an R error
// rather than as a status. Such an error unwinds to R's outermost context, which an embedded
// R has left long ago, and would end the process; so the parser runs inside a context of its
// own, where that error stops.
SEXP parse(const RApi& r, SEXP source, int& status) {
    if (r.R_ToplevelExec == nullptr) return r.R_ParseVector(source, -1, &status, *r.R_NilValue);
    ParseCall call{r, source, 0, nullptr};
    if (!r.R_ToplevelExec(parseInR, &call)) throw std::runtime_error(lastRError(r));
    status = call.status;
    return call.result;
}

// Registers a handler for the end of the process, not tied to this library (whose own exit
// handlers would run when it is unloaded, while R lives on).
extern "C" int __cxa_atexit(void (*handler)(void*), void* argument, void* library);

// R removes its session's temporary directory only when it ends, and an embedded R is never
// ended: every run of the host would leave a directory behind in the temporary directory.
// The cleanup lives in libR, which stays loaded, and runs when the process exits.
void removeTempDirAtExit(const RApi& api) {
    if (api.R_CleanTempDir == nullptr) return;
    // R's function takes no argument; the extra one of an exit handler is ignored by the
    // calling convention of every Linux target.
    __cxa_atexit(reinterpret_cast<void (*)(void*)>(api.R_CleanTempDir), nullptr, nullptr);
}

void startR(RApi& api) {
    // The host keeps its own signal dispositions (interrupt, faults, broken pipes): R's
    // handlers would take Ctrl-C away from the host and turn a crash into R's prompt.
    if (api.R_SignalHandlers != nullptr) *api.R_SignalHandlers = 0;
    // R rewrites its argument vector while it reads it, so it gets writable copies, which it
    // may keep for the life of the process.
    static char arguments[][16] = {"r4vorpa",   "--gui=none", "--no-save",    "--silent",
                                   "--vanilla", "--slave",    "--no-readline"};
    static char* commandLine[] = {arguments[0], arguments[1], arguments[2], arguments[3],
                                  arguments[4], arguments[5], arguments[6]};
    const bool startsInSteps = api.Rf_initialize_R != nullptr && api.setup_Rmainloop != nullptr &&
                               api.R_Interactive != nullptr;
    if (gettid() == getpid() || !startsInSteps) {
        api.Rf_initEmbeddedR(7, commandLine);
        return;
    }
    // On any other thread R would measure its stack against the initial thread's and find
    // itself "too close to the limit" before it has finished starting, which ends the
    // process. So the steps of Rf_initEmbeddedR are taken one by one, with the stack check
    // pointed at this thread's stack before R runs any R code.
    api.Rf_initialize_R(7, commandLine);
    pointRStackCheckAtCurrentThread(api);
    *api.R_Interactive = 1;
    api.setup_Rmainloop();
}
}  // namespace

REngine::REngine() = default;

REngine::~REngine() {
    // Nobody is left to report a failure of the close script to; R has already printed its
    // own message.
    try {
        terminate();
    } catch (...) {
    }
}

void REngine::initialize(const wchar_t* rHome) {
    if (rHome == nullptr) throw std::runtime_error(installText);
    const std::wstring home(rHome);
    setenv("R_HOME", toMultibyte(home).c_str(), 1);
    const std::string libraryPath = toMultibyte(home + L"/lib/libR.so");
    auto api = std::make_unique<RApi>(libraryPath);
    api->resolve();
    const bool startsR = !api->rIsRunning();
    api->pinLoaded();
    if (startsR) {
        startR(*api);
        removeTempDirAtExit(*api);
    }
    guardAgainstQuit(*api);
    m_Api = std::move(api);
    if (!startsR) return;
    // Scripts run outside R's read-eval loop, which is where R prints deferred warnings: they
    // would never be seen. A script may still choose another setting.
    try {
        executeScript(L"options(warn = 1)");
    } catch (...) {
    }
}

void REngine::executeScript(const wchar_t* script) {
    if (!m_Api) throw std::runtime_error(installText);
    if (script == nullptr) throw std::runtime_error("R_executeScript: no script given");
    const std::string text = toMultibyte(std::wstring(script));
    const RApi& r = *m_Api;
    ThreadStackScope stack(r);
    ProtectionScope protection(r);

    SEXP source = protection.protect(r.Rf_allocVector(characterVectorType, 1));
    r.SET_STRING_ELT(source, 0, r.Rf_mkChar(text.c_str()));
    int status = 0;
    SEXP expressions = protection.protect(parse(r, source, status));
    if (static_cast<unsigned int>(status) != parseOk)
        throw std::runtime_error(parseFailure(static_cast<unsigned int>(status)));

    int failed = 0;
    for (int i = 0; i < r.Rf_length(expressions); ++i) {
        r.R_tryEval(r.VECTOR_ELT(expressions, i), *r.R_GlobalEnv, &failed);
        if (failed != 0) throw std::runtime_error(lastRError(r));
    }
}

void REngine::terminate() {
    if (m_Api) executeScript(closeScript);
}

}  // namespace r4vorpa
