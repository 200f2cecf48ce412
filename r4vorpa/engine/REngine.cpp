#include "engine/REngine.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/NonCopyable.h"
#include "engine/ConsoleBridge.h"
#include "engine/HostStateScope.h"
#include "engine/InterruptBridge.h"
#include "engine/LocaleText.h"
#include "engine/QuitGuard.h"
#include "engine/RApi.h"
#include "engine/RunningR.h"
#include "engine/ScriptCalls.h"
#include "engine/ScriptText.h"
#include "engine/StackOverflowGuard.h"
#include "engine/ThreadStackScope.h"
#include "engine/TopLevel.h"

namespace r4vorpa {

namespace {
const char* const installText =
    "Make sure that R is installed in your system. In case R is missing, install it and then "
    "close and reopen VORPA.";
// What a script leaves open is closed when R is no longer wanted: diversions of R's output,
// which would swallow everything R prints later, and graphics devices, whose files are
// complete only once closed. The package's close call costs nothing when no script used it,
// and is not made when a script unloaded the package's library: R could not call it, and
// what the library held went with it (or stays, unreachable, where the library was kept).
// A sink whose connection a script closed is removed by R with an error: it is gone all the
// same, and the stop goes on (at most one removal per sink, should one ever stay). The
// sinks are closed in an environment of base's: a script's own functions of R's names in the
// global environment (an `eval` of the model's, which `local` would call) must not stand in.
const wchar_t* const closeScript =
    L"base::evalq({ for (i in base::seq_len(base::sink.number()))\n"
    L"    base::tryCatch(base::sink(), error = function(e) NULL)\n"
    L"  if (base::sink.number(type = 'message') != 2L) base::sink(type = 'message') },\n"
    L"  base::new.env(parent = base::baseenv()))\n"
    L"if (base::isNamespaceLoaded('grDevices') && !base::is.null(grDevices::dev.list()))\n"
    L"  grDevices::graphics.off()\n"
    L"if (base::isNamespaceLoaded('vorpa4r') && 'vorpa4r' %in% "
    L"base::names(base::getLoadedDLLs()))\n"
    L"  vorpa4r::CloseProject()";
constexpr unsigned int characterVectorType = 16;  // STRSXP
constexpr int utf8Encoding = 1;                   // CE_UTF8
constexpr unsigned int parseOk = 1;
constexpr unsigned int parseIncomplete = 2;
constexpr unsigned int parseError = 3;

const char* parseStatusText(unsigned int status) {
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

// R keeps the last characters it read in a ring; the column is their count on the line of
// the error, up to the one where the parser gave up.
int parseErrorColumn(const RApi& r) {
    constexpr int contextSize = 256;  // R's PARSE_CONTEXT_SIZE
    if (r.R_ParseContext == nullptr || r.R_ParseContextLast == nullptr) return 0;
    int column = 0;
    int at = *r.R_ParseContextLast;
    for (int seen = 0; seen < contextSize && at >= 0 && at < contextSize; ++seen) {
        const auto c = static_cast<unsigned char>(r.R_ParseContext[at]);
        if (c == '\0' || c == '\n') break;
        if ((c & 0xC0) != 0x80) ++column;  // a UTF-8 continuation byte is no character
        at = (at + contextSize - 1) % contextSize;
    }
    return column;
}

// The count of lines of a text, the last one counted even without its line end.
int lineCount(const std::string& text) {
    const auto ends = std::count(text.begin(), text.end(), '\n');
    return static_cast<int>(ends) + (text.empty() || text.back() == '\n' ? 0 : 1);
}

// An incomplete script says where too when R names a line of it: a string left open at line
// 2 of a long script is otherwise hard to find. A call left open is only seen at the end of
// the text, a line past the script's, which would say nothing.
std::string parseFailure(const RApi& r, unsigned int status, const ScriptText& script) {
    std::string text = parseStatusText(status);
    if ((status != parseError && status != parseIncomplete) || r.R_ParseError == nullptr ||
        r.R_ParseErrorMsg == nullptr || r.R_ParseErrorMsg[0] == '\0')
        return text;
    if (status == parseIncomplete && *r.R_ParseError > lineCount(script.bytes)) return text;
    text += ": " + std::to_string(*r.R_ParseError);
    if (const int column = parseErrorColumn(r); column > 0) text += ":" + std::to_string(column);
    return text + ": " + r.R_ParseErrorMsg;
}

// Balances the protections of a script evaluation on every way out.
class ProtectionScope : Common::NonCopyable {
  public:
    explicit ProtectionScope(const RApi& api) : m_Api(api) {}
    ~ProtectionScope() {
        if (m_Count > 0) m_Api.Rf_unprotect(m_Count);
    }
    SEXP protect(SEXP object) {
        m_Api.Rf_protect(object);
        ++m_Count;
        return object;
    }

  private:
    const RApi& m_Api;
    int m_Count = 0;
};

std::string lastRError(const RApi& r, const InterruptBridge& interrupts) {
    const char* message = r.R_curErrorBuf();
    std::string text = message != nullptr ? message : "";
    // An interrupt stops R without a message, unless the script turned it into an error; so
    // does an abort restart (invokeRestart("abort")), after which the modeller would otherwise
    // see a failure that says nothing.
    if (text.empty())
        text = interrupts.interrupted()
                   ? "interrupted"
                   : "the script was aborted (an \"abort\" restart) without an error message";
    return "R_tryEval: " + text;
}

// R's error texts end with a line end; the line of the script, when known, follows on a line
// of its own, the last.
std::string namingLine(std::string failure, int line) {
    if (line <= 0) return failure;
    while (!failure.empty() && failure.back() == '\n') failure.pop_back();
    return failure + "\nat line " + std::to_string(line) + " of the script";
}

// The line R's parser had reached when it raised an R error of its own (a NUL or an invalid
// character in a string, a repeated formal argument), or 0.
int parserLine(const RApi& r) {
    return r.R_ParseContextLine != nullptr ? *r.R_ParseContextLine : 0;
}

// R's texts are in R's locale, the process's only while the call into R lasts: a failure R
// reports is decoded before the call ends.
[[noreturn]] void failWith(const std::string& text) {
    throw DecodedFailure(text, rsTextToWide(text, HostStateScope::hostsCharacterType()));
}

// The script as an R string: in R's native encoding, or marked as UTF-8.
SEXP rString(const RApi& r, const ScriptText& text) {
    return text.isUtf8 ? r.Rf_mkCharCE(text.bytes.c_str(), utf8Encoding)
                       : r.Rf_mkChar(text.bytes.c_str());
}

// Text that the host's locale cannot hold reaches R only when R can hold it: when R's own
// locale (now the process's) is a UTF-8 one. Otherwise the conversion failure stands.
void checkRCanHold(const RApi& r, const ScriptText& text) {
    if (!text.isUtf8) return;
    if (r.Rf_mkCharCE == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        throw std::runtime_error(text.failure);
}

// Evaluates R code of the plug-in's own in base's environment.
SEXP evaluateText(const RApi& r, const char* code) {
    SEXP source = r.Rf_protect(r.Rf_allocVector(characterVectorType, 1));
    r.SET_STRING_ELT(source, 0, r.Rf_mkChar(code));
    int status = 0;
    SEXP parsed = r.Rf_protect(r.R_ParseVector(source, -1, &status, *r.R_NilValue));
    SEXP value = *r.R_NilValue;
    if (static_cast<unsigned int>(status) == parseOk && r.Rf_length(parsed) == 1)
        value = r.Rf_eval(r.VECTOR_ELT(parsed, 0), *r.R_BaseEnv);
    r.Rf_unprotect(2);
    return value;
}

// R looks for a pending interrupt every so many evaluations, wherever that count falls: in
// the plug-in's own work before a script runs, or in the search for a failure's line after
// it stopped (often for that very interrupt, still pending). There it cut that work short,
// and the model was now and then told of no line (and the script's parse-data setting
// stayed off). R keeps the interrupt pending meanwhile; the script then stops for it.
class InterruptsHeldBack : Common::NonCopyable {
  public:
    explicit InterruptsHeldBack(const RApi& r)
        : m_Suspended(r.R_interrupts_suspended), m_Kept(m_Suspended != nullptr ? *m_Suspended : 0) {
        if (m_Suspended != nullptr) *m_Suspended = 1;
    }
    ~InterruptsHeldBack() {
        if (m_Suspended != nullptr) *m_Suspended = m_Kept;
    }

  private:
    int* m_Suspended;
    int m_Kept;
};

// The line of the script where top-level expression `index` begins, or 0. Only asked after
// a failure: the parse that keeps source positions costs more than the plain one. It stops
// at that expression, and it keeps no table of the script's tokens (R's parse data, many
// times the size of the script, which a script of a million lines took gigabytes and
// seconds to build); the setting that asks for the table is the script's again after.
int expressionLine(const RApi& r, const ScriptText& text, int index) {
    if (r.R_NewEnv == nullptr || r.R_EmptyEnv == nullptr || r.Rf_getAttrib == nullptr ||
        r.Rf_install == nullptr || r.INTEGER == nullptr)
        return 0;
    const bool canSetAside = r.R_PreserveObject != nullptr && r.R_ReleaseObject != nullptr &&
                             r.Rf_eval != nullptr && r.R_BaseEnv != nullptr &&
                             r.Rf_lang2 != nullptr;
    const InterruptsHeldBack heldBack(r);
    SEXP kept = nullptr;  // the setting as the script had it
    int line = 0;
    auto find = [&] {
        if (canSetAside) {
            SEXP setting = evaluateText(r, ".Internal(options(keep.parse.data = FALSE))");
            r.R_PreserveObject(setting);
            kept = setting;
        }
        SEXP source = r.Rf_protect(r.Rf_allocVector(characterVectorType, 1));
        r.SET_STRING_ELT(source, 0, rString(r, text));
        SEXP positions = r.Rf_protect(r.R_NewEnv(*r.R_EmptyEnv, 0, 0));
        int status = 0;
        SEXP parsed = r.Rf_protect(r.R_ParseVector(source, index + 1, &status, positions));
        SEXP references = r.Rf_getAttrib(parsed, r.Rf_install("srcref"));
        if (static_cast<unsigned int>(status) == parseOk && r.Rf_length(references) > index)
            line = r.INTEGER(r.VECTOR_ELT(references, index))[0];
        r.Rf_unprotect(3);
    };
    const bool found = inTopLevel(r, find);
    if (kept != nullptr) {
        auto restore = [&] {
            SEXP options = r.Rf_protect(r.Rf_lang2(r.Rf_install("options"), kept));
            r.Rf_eval(r.Rf_lang2(r.Rf_install(".Internal"), options), *r.R_BaseEnv);
            r.Rf_unprotect(1);
        };
        inTopLevel(r, restore);
        r.R_ReleaseObject(kept);
    }
    return found ? line : 0;
}

// After a failure: R prints errors again as the script had it.
void restoreErrorPrinting(const RApi& r, const ScriptCalls* calls) {
    if (calls == nullptr) return;
    auto rename = [&] { r.Rf_eval(calls->rename, *r.R_BaseEnv); };
    inTopLevel(r, rename);
    auto restore = [&] { r.Rf_eval(calls->restore, *r.R_BaseEnv); };
    inTopLevel(r, restore);
}

// Scripts under way on this thread: more than one when a script called back into the plug-in.
thread_local int t_ScriptsUnderWay = 0;

// A script called back while another runs on this thread leaves that one's error text and
// error state as it found them: the running script may be unwinding from an error of its
// own (its on.exit code or error option made the call), which the model must be told.
class CalledBackScope : Common::NonCopyable {
  public:
    CalledBackScope(const RApi& r, const ScriptCalls* calls)
        : m_Api(r), m_Calls(++t_ScriptsUnderWay > 1 ? calls : nullptr) {
        if (m_Calls == nullptr) return;
        auto enter = [&] { r.Rf_eval(m_Calls->enter, *r.R_BaseEnv); };
        if (!inTopLevel(r, enter)) m_Calls = nullptr;
    }
    ~CalledBackScope() {
        --t_ScriptsUnderWay;
        if (m_Calls == nullptr) return;
        auto leave = [&] { m_Api.Rf_eval(m_Calls->leave, *m_Api.R_BaseEnv); };
        inTopLevel(m_Api, leave);
    }

  private:
    const RApi& m_Api;
    const ScriptCalls* m_Calls;
};

// Evaluates one top-level expression in the global environment; false when it failed.
bool evaluate(const RApi& r, const ScriptCalls* calls, SEXP expression, ConsoleBridge& console) {
    if (calls == nullptr) {
        int failed = 0;
        r.R_tryEval(expression, *r.R_GlobalEnv, &failed);
        return failed == 0;
    }
    auto body = [&] {
        r.Rf_eval(calls->before, *r.R_BaseEnv);
        console.dropInterruptLineEnd(true);
        r.Rf_eval(expression, *r.R_GlobalEnv);
        console.dropInterruptLineEnd(false);
        console.dropNextMessagePiece(true);
        r.Rf_eval(calls->after, *r.R_BaseEnv);
        console.dropNextMessagePiece(false);
    };
    if (inTopLevel(r, body)) return true;
    console.dropInterruptLineEnd(false);
    console.dropNextMessagePiece(false);
    restoreErrorPrinting(r, calls);
    return false;
}

// R's note of the source line it evaluates, which R's compiler of a loop at the top level
// reads. A call made from inside R code (a script calling the plug-in back through .C) finds
// the note as that code left it, which may be no R object at all: compiling a loop of the
// called-back script then crashed the host. Each call starts with none, as at R's prompt,
// and the calling code gets its own back.
class SourceNoteScope : Common::NonCopyable {
  public:
    explicit SourceNoteScope(const RApi& r)
        : m_Note(r.R_Srcref), m_Kept(m_Note != nullptr ? *m_Note : nullptr) {
        if (m_Note != nullptr) *m_Note = *r.R_NilValue;
    }
    ~SourceNoteScope() {
        if (m_Note != nullptr) *m_Note = m_Kept;
    }

  private:
    SEXP* m_Note;
    SEXP m_Kept;
};

// What every call into R holds for its length: R's side of the process state (directory,
// locale, mask), R's stack check pointed at this thread, the host's interrupt and message
// window, the guard against R's C stack running out, and a top level of its own.
struct CallIntoR : Common::NonCopyable {
    CallIntoR(const RApi& r, HostLink* host,
              InterruptBridge::HeldBack heldBack = InterruptBridge::HeldBack::Waits)
        : stack(r), interrupts(r, host, heldBack), console(r, host), overflow(r), sourceNote(r) {}
    HostStateScope hostState;
    ThreadStackScope stack;
    InterruptBridge interrupts;
    ConsoleBridge console;
    StackOverflowGuard overflow;
    SourceNoteScope sourceNote;
};

// Whether the R in this process was started by this library: only then are R's exit
// finalizers the plug-in's to run when the model stops R.
bool g_StartedR = false;

// Registers a handler for the end of the process, not tied to this library (whose own exit
// handlers would run when it is unloaded, while R lives on).
extern "C" int __cxa_atexit(void (*handler)(void*), void* argument, void* library);

// An embedded R is never ended, so what R does when it ends is done when the process exits:
// R's session directory is removed (every run of the host would leave one behind), and
// before that the finalizers that asked to run at exit run, as they do under Rscript, for a
// model that never stopped R (stopping R runs them, under the script's protections). Both
// live in libR, which stays loaded. R's functions take no argument; the extra one of an exit
// handler is ignored by the calling convention of every Linux target.
void finishRAtExit(const RApi& api) {
    if (api.R_CleanTempDir != nullptr)
        __cxa_atexit(reinterpret_cast<void (*)(void*)>(api.R_CleanTempDir), nullptr, nullptr);
    if (api.R_RunExitFinalizers != nullptr)
        __cxa_atexit(reinterpret_cast<void (*)(void*)>(api.R_RunExitFinalizers), nullptr, nullptr);
}

// A directory can hold lib/libR.so without being an R home: /usr does through the link
// that installs put in /usr/lib. R started there cannot find its base package and ends the
// process, the host and its unsaved model with it, so the package is looked for first.
void requireBasePackage(const std::string& home) {
    const std::string base = home + "/library/base/R/base";
    if (access(base.c_str(), R_OK) != 0)
        throw std::runtime_error("Could not locate R: " + home +
                                 " is not an R home, its base package " + base +
                                 " cannot be read (the R home is what `R RHOME` prints)");
}

// The R home as the file system takes it: in the host's locale, where a home that the
// locale cannot write is one that cannot be opened.
std::string homePath(const std::wstring& home) {
    try {
        return toMultibyte(home);
    } catch (const std::runtime_error&) {
        const char* locale = std::setlocale(LC_CTYPE, nullptr);
        const std::wstring text =
            L"Could not locate R: the R home " + home +
            L" holds characters that the host's locale (" +
            toWideLossy(locale != nullptr ? locale : "") +
            L") cannot write, so its files cannot be opened; run the host in a locale that can "
            L"write them, or install R in a folder whose name it can write";
        std::string shown;  // the text's ASCII, for who reads it as bytes
        for (const wchar_t c : text)
            shown.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
        throw DecodedFailure(shown, text);
    }
}

// R takes its home for an absolute path: a relative one names other folders once a script
// changes R's working directory, where R then finds none of its packages ("package 'tools'
// does not have a namespace"). It is taken from the host's working directory at the start.
std::string absoluteHome(const std::string& home) {
    if (home.empty() || home.front() == '/') return home;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(home, failed);
    return failed ? home : absolute.string();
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
    } else {
        // On any other thread R would measure its stack against the initial thread's and find
        // itself "too close to the limit" before it has finished starting, which ends the
        // process. So the steps of Rf_initEmbeddedR are taken one by one, with the stack
        // check pointed at this thread's stack before R runs any R code.
        api.Rf_initialize_R(7, commandLine);
        pointRStackCheckAtCurrentThread(api);
        *api.R_Interactive = 1;
        api.setup_Rmainloop();
    }
    // Nobody sits at a console inside the host: R behaves as under Rscript (menu() is an
    // error, readline() answers at once, options(error = recover) does not wait for a
    // choice).
    if (api.R_Interactive != nullptr) *api.R_Interactive = 0;
}
}  // namespace

REngine::REngine(HostLink* host) : m_Host(host) {}

REngine::~REngine() {
    // Nobody is left to report a failure of the close script to; R has already printed its
    // own message. The engine may go at process exit, after the host's interface objects
    // have gone: what R prints now goes to standard output and error.
    m_Host = nullptr;
    try {
        terminate();
    } catch (...) {
    }
}

void REngine::initialize(const wchar_t* rHome) {
    if (rHome == nullptr) throw std::runtime_error(installText);
    const std::string home = absoluteHome(homePath(rHome));
    const std::string libraryPath = home + "/lib/libR.so";
    // Checked before R_HOME changes: the running R reads it too.
    if (const std::string running = otherRunningRHome(libraryPath); !running.empty())
        throw std::runtime_error("R from " + running +
                                 " is already running in this process; a second R from " + home +
                                 " cannot start beside it");
    setenv("R_HOME", home.c_str(), 1);
    auto api = std::make_unique<RApi>(libraryPath);
    api->resolve();
    const bool startsR = !api->rIsRunning();
    if (startsR) requireBasePackage(home);
    api->pinLoaded();
    if (startsR) {
        // R sets the process locale from the environment as it starts.
        HostStateScope hostState;
        startR(*api);
        finishRAtExit(*api);
        g_StartedR = true;
    }
    guardAgainstQuit(*api);
    m_Api = std::move(api);
    if (!startsR) return;
    // Scripts run outside R's read-eval loop, which is where R prints deferred warnings: they
    // would never be seen. A script may still choose another setting.
    try {
        evaluateScript(L"options(warn = 1)", false);
    } catch (...) {
    }
}

void REngine::executeScript(const wchar_t* script) { evaluateScript(script, true); }

void REngine::evaluateScript(const wchar_t* script, bool namesLines) {
    if (!m_Api) throw std::runtime_error(installText);
    if (script == nullptr) throw std::runtime_error("R_executeScript: no script given");
    const ScriptText text = scriptText(script);  // in the host's locale
    const RApi& r = *m_Api;
    CallIntoR call(r, m_Host);
    checkRCanHold(r, text);
    ProtectionScope protection(r);
    const ScriptCalls* calls = scriptCalls(r);
    const CalledBackScope calledBack(r, calls);

    SEXP expressions = nullptr;
    int status = 0;
    bool parsing = false;
    // Everything the plug-in does in R runs under R's top-level protection: an R error (even
    // an allocation failure) ends there, never in a frame that is long gone.
    // R's top-level protection drops what is left protected inside it, so the parse result
    // is protected once it is out; nothing in between can start R's garbage collector.
    auto parse = [&] {
        if (calls != nullptr) r.Rf_eval(calls->before, *r.R_BaseEnv);
        SEXP source = r.Rf_protect(r.Rf_allocVector(characterVectorType, 1));
        r.SET_STRING_ELT(source, 0, rString(r, text));
        parsing = true;
        expressions = r.Rf_protect(r.R_ParseVector(source, -1, &status, *r.R_NilValue));
        parsing = false;
        r.Rf_unprotect(2);
    };
    bool parsed = false;
    {
        const InterruptsHeldBack heldBack(r);
        parsed = inTopLevel(r, parse);
    }
    if (!parsed) {
        restoreErrorPrinting(r, calls);
        failWith(
            namingLine(lastRError(r, call.interrupts), parsing && namesLines ? parserLine(r) : 0));
    }
    protection.protect(expressions);
    if (static_cast<unsigned int>(status) != parseOk)
        failWith(parseFailure(r, static_cast<unsigned int>(status), text));

    // The modeller's stop, pending since before the script began, stops it before it runs,
    // however short: R looks for it only now and then, and a script that never looked would
    // run to its end as if nobody had pressed stop. The plug-in's own calls leave it be.
    if (namesLines && r.Rf_length(expressions) > 0 && call.interrupts.pendingAtStart())
        failWith(namingLine("R_tryEval: interrupted", expressionLine(r, text, 0)));
    for (int i = 0; i < r.Rf_length(expressions); ++i) {
        const QuitEndsScript quitEndsIt;
        const bool succeeded = evaluate(r, calls, r.VECTOR_ELT(expressions, i), call.console);
        call.overflow.rearm();
        // An interrupt R has not looked at by the end of an expression stops the script here,
        // at the latest, as if R had seen it; so does a quit that ended only a finalizer.
        const bool interrupted = succeeded && call.interrupts.leftUnseen();
        const char* quitAside = succeeded ? quitEndsIt.refusedAside() : nullptr;
        if (succeeded && !interrupted && quitAside == nullptr) continue;
        std::string failure = interrupted            ? "R_tryEval: interrupted"
                              : quitAside != nullptr ? std::string("R_tryEval: ") + quitAside
                                                     : lastRError(r, call.interrupts);
        failWith(namingLine(failure, namesLines ? expressionLine(r, text, i) : 0));
    }
}

void REngine::terminate() {
    if (!m_Api) return;
    const InterruptBridge::OneModelCall oneCall;
    std::exception_ptr failure;
    try {
        runExitFinalizers();
    } catch (...) {
        failure = std::current_exception();
    }
    evaluateScript(closeScript, false);
    if (failure) std::rethrow_exception(failure);
}

// Run at the process's exit, an exit finalizer would be out of the host's reach: one that
// quits would set the host's exit status, and what it prints would miss the message window.
// Run here, as a script is run, a quit is refused and its output is the model's. R runs each
// finalizer in a top-level context of its own, reporting its error and going on to the next,
// and before it closes sinks and devices, which a finalizer may still write to. R holds back
// interrupts while a finalizer runs; here the host's interrupt ends the finalizer running
// then all the same (R goes on to the next), so that one that never ends does not keep the
// model from stopping R. The stop then raises that it was interrupted.
void REngine::runExitFinalizers() {
    const RApi& r = *m_Api;
    if (!g_StartedR || r.R_RunExitFinalizers == nullptr) return;
    CallIntoR call(r, m_Host, InterruptBridge::HeldBack::Ends);
    auto finalize = [&] { r.R_RunExitFinalizers(); };
    if (!inTopLevel(r, finalize)) failWith(lastRError(r, call.interrupts));
    if (call.interrupts.interrupted())
        throw std::runtime_error("R_tryEval: interrupted while R ran its exit finalizers");
}

}  // namespace r4vorpa
