#include "VorpaFacilities.h"

#include <unistd.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "InterruptsHeld.h"
#include "LargeBuffer.h"
#include "LoadedVorpaAPI.h"
#include "RCalls.h"
#include "RText.h"
#include "RValue.h"
#include "ReadTable.h"
#include "TextConversion.h"
#include "VorpaException.h"
#include "WriteTable.h"

namespace Vorpa {

namespace {
// Messages go to R's own output, which is the process's standard output in a plain R
// session and inside the host.
void printLine(const std::string& text) { Rprintf("%s\n", text.c_str()); }

// A lifecycle call that failed says why twice: on standard output, and as an R warning,
// which front ends show where they hide standard output. The warning comes last, once the
// state is settled: a caller that turns warnings into errors leaves the call there.
void reportFailure(const std::string& text) {
    printLine(text);
    Rcpp::unwindProtect([&] {
        Rf_warning("%s", text.c_str());
        return R_NilValue;
    });
}

// Noted when the library is loaded, which is before any process forked from this one exists.
const pid_t LibraryLoadedIn = getpid();

// The processes that parallel forks (mclapply, mcparallel) know themselves as its workers.
bool inParallelsWorker() {
    Rcpp::Shield<SEXP> loaded(Rf_lang2(Rf_install("isNamespaceLoaded"), Rf_mkString("parallel")));
    if (!Rcpp::as<bool>(Rcpp::Rcpp_fast_eval(loaded, R_BaseEnv))) return false;
    Rcpp::Shield<SEXP> isChild(
        Rf_lang3(R_TripleColonSymbol, Rf_install("parallel"), Rf_install("isChild")));
    Rcpp::Shield<SEXP> call(Rf_lang1(isChild));
    return Rcpp::as<bool>(Rcpp::Rcpp_fast_eval(call, R_BaseEnv));
}

const char* const NoSpaceMessage = "You need to load lib Vorpa dll & open an Vorpa Project first..";

// A data call runs R code on its caller's behalf (a class's conversion methods, warning
// handlers, finalizers that a collection runs). Should that code close the project or load
// the engine again, the call would go on with the identifier's handles of the closed
// project, and give them back to an engine that may since have handed the same numbers to
// another project's identifiers. Such a call is refused while the data call lasts.
// The calls in progress, outermost first. Their marks go when they end, also by a jump of
// R's (a memory error in an R allocation) over their C++ frames: R runs the cleanup then.
std::vector<std::string>& dataCallsInProgress() {
    static std::vector<std::string> calls;
    return calls;
}

template <class Body>
struct MarkedCall {
    Body* body;
    SEXP result = R_NilValue;
    std::exception_ptr failure;

    // No C++ exception may cross R's frames of the cleanup.
    static SEXP run(void* data) {
        MarkedCall* call = static_cast<MarkedCall*>(data);
        try {
            call->result = (*call->body)();
        } catch (...) {
            call->failure = std::current_exception();
        }
        return R_NilValue;
    }
};

void unmarkDataCall(void*) { dataCallsInProgress().pop_back(); }

// `body` (giving a SEXP) as data call `operation` of `identifierName`.
template <class Body>
SEXP markedDataCall(const char* operation, const std::wstring& identifierName, Body body) {
    dataCallsInProgress().push_back(std::string(operation) + " of identifier " +
                                    toNarrowText(identifierName));
    MarkedCall<Body> call{&body, R_NilValue, nullptr};
    R_ExecWithCleanup(&MarkedCall<Body>::run, &call, &unmarkDataCall, nullptr);
    if (call.failure) std::rethrow_exception(call.failure);
    return call.result;
}

// True, after saying why, where `operation` would pull the project from under a data call.
bool refusedInsideDataCall(const std::string& operation) {
    if (dataCallsInProgress().empty()) return false;
    reportFailure(operation + " cannot run while " + dataCallsInProgress().front() +
                  " is in progress, from R code that it runs: the project stays as it is; "
                  "call it once that call has returned");
    return true;
}

// Through R's own warning(), whose handlers may run any R code (RCalls.h): where the caller
// turns warnings into errors, the C++ frames are left before R jumps.
void warnValuesAsDouble(const std::wstring& identifierName) {
    Rcpp::CharacterVector message(1);
    SET_STRING_ELT(message, 0,
                   R::wideToCharsxp(L"Identifier " + identifierName +
                                    L" holds -2147483648, which is NA among R's integers: its "
                                    L"values are returned as double"));
    Rcpp::Shield<SEXP> warning(Rf_lang3(R_DoubleColonSymbol, R_BaseSymbol, Rf_install("warning")));
    Rcpp::Shield<SEXP> call(Rf_lang3(warning, message, Rf_ScalarLogical(FALSE)));
    SET_TAG(CDDR(call), Rf_install("call."));
    R::evalInterruptible(call);
}

// The mode is exactly 0 or 1: a number with a fraction, a logical or a text is a mistake
// rather than a mode.
int unknownElementMode(SEXP mode) {
    if (Rf_xlength(mode) != 1) throw Rcpp::not_compatible("expecting a single value");
    double value = -1;
    if (TYPEOF(mode) == INTSXP && !Rf_isFactor(mode) && INTEGER(mode)[0] != NA_INTEGER)
        value = INTEGER(mode)[0];
    else if (TYPEOF(mode) == REALSXP)
        value = REAL(mode)[0];
    if (value != 0 && value != 1)
        throw std::logic_error("The mode for unknown elements should be either 0 or 1.");
    return static_cast<int>(value);
}
}  // namespace

VorpaResources::~VorpaResources() {
    cleanSpace();
    m_SharedVorpaAPI.reset();
}

bool VorpaResources::loadVorpaAPI(std::wstring vorpaLibPath) {
    m_LoadFailure.clear();
    m_ClosedProject.clear();
    if (m_SharedVorpaAPI) {
        if (m_Space) m_Space->clear();
        if (m_ProjectHandle != 0) {
            m_SharedVorpaAPI->ProjectClose(m_ProjectHandle, 0);
            m_ClosedProject = m_ProjectPath;
        }
        m_ProjectHandle = 0;
        if (!m_SharedVorpaAPI->Reload(vorpaLibPath)) {
            m_LoadFailure = m_SharedVorpaAPI->LoadFailure();
            // A space on a facade without library could only fail, and with no word of
            // why; without one the next data call looks for the engine afresh.
            cleanSpace();
            return false;
        }
        if (m_Space) m_Space->setVorpaAPI(m_SharedVorpaAPI);
    }
    m_SharedVorpaAPI = VorpaAPI::getSharedVorpaAPI(vorpaLibPath, &m_LoadFailure);
    if (!m_SharedVorpaAPI) return false;
    m_Space.reset(new VorpaSpace(m_SharedVorpaAPI));
    m_ModelProcess = getpid();
    return true;
}

void VorpaResources::setProjectHandle(int handle) {
    m_ProjectHandle = handle;
    if (handle != 0) m_ModelProcess = getpid();
}

VorpaSpace* VorpaResources::getSpace() {
    if (m_Space) return m_Space.get();
    // Only a package without an engine of its own looks for the host's copy by the bare
    // file name. A facade the user loaded by path keeps serving: once its handle were
    // replaced, the bare name would no longer resolve outside the host.
    if (!m_SharedVorpaAPI || !m_SharedVorpaAPI->IsLibraryLoaded()) {
        m_SharedVorpaAPI = VorpaAPI::getSharedVorpaAPI(L"libvorpa3.so");
        if (!m_SharedVorpaAPI) {
            printLine("Couldnt load libvorpa3.so");
            return nullptr;
        }
    }
    m_Space.reset(new VorpaSpace(m_SharedVorpaAPI));
    // The host's engine: the model is where the host loaded this library, even when the first
    // data call comes from a process forked since, or where a worker of parallel's that
    // loaded it was forked from.
    if (m_ModelProcess == 0)
        m_ModelProcess = LibraryLoadedIn != getpid() ? LibraryLoadedIn
                         : inParallelsWorker()       ? getppid()
                                                     : getpid();
    return m_Space.get();
}

void VorpaResources::cleanSpace() {
    if (!m_Space) return;
    std::unique_ptr<VorpaSpace> space(std::move(m_Space));
    space->setProjectIsClosed(m_ProjectHandle == 0);
    space.reset();
}

VorpaEnvironmentState& VorpaEnvironmentState::getInstance() {
    static VorpaEnvironmentState instance;
    return instance;
}

VorpaResources& VorpaEnvironmentState::getVorpaResources() {
    static VorpaResources resources;
    return resources;
}

}  // namespace Vorpa

using Vorpa::VorpaEnvironmentState;
using Vorpa::VorpaResources;

// [[Rcpp::export]]
bool LoadVorpa(std::wstring path) {
    if (Vorpa::refusedInsideDataCall("LoadVorpa")) return false;
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    const bool loaded = resources.loadVorpaAPI(path);
    const std::string closed =
        resources.closedProject().empty()
            ? std::string()
            : "the open project " + Vorpa::toNarrowText(resources.closedProject()) + " was closed";
    if (!loaded) {
        Vorpa::reportFailure("Couldn't load VORPA library in " + Vorpa::toNarrowText(path) + ": " +
                             Vorpa::toNarrowText(resources.loadFailure()) +
                             (closed.empty() ? "" : "; " + closed));
        return false;
    }
    if (!closed.empty())
        Vorpa::printLine("Loaded VORPA library in " + Vorpa::toNarrowText(path) + "; " + closed);
    return true;
}

// [[Rcpp::export]]
bool OpenProject(std::wstring projectPath) {
    if (Vorpa::refusedInsideDataCall("OpenProject")) return false;
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    Vorpa::IVorpa* api = resources.getVorpaAPI();
    if (!api || !api->IsLibraryLoaded()) {
        Vorpa::reportFailure("Load Vorpa library first..");
        return false;
    }
    int handle = 0;
    if (!api->ProjectOpen(const_cast<wchar_t*>(projectPath.c_str()), &handle) || handle == 0) {
        std::string step = "OpenProject";
        Vorpa::reportFailure(
            "Couldn't open project " + Vorpa::toNarrowText(projectPath) + ": " +
            Vorpa::VorpaException::generateVorpaException(step, resources.getSharedVorpaAPI()));
        return false;
    }
    resources.setProjectHandle(handle);
    resources.setProjectPath(projectPath);
    return true;
}

// [[Rcpp::export]]
bool LoadVorpaAndOpenProject(std::wstring path, std::wstring projectPath) {
    if (!LoadVorpa(path)) return false;
    return OpenProject(projectPath);
}

// [[Rcpp::export]]
bool CloseProject() {
    if (Vorpa::refusedInsideDataCall("CloseProject")) return false;
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    if (!resources.getVorpaAPI()) return false;
    if (resources.getProjectHandle() != 0) resources.cleanSpace();
    if (resources.getProjectHandle() == 0) return false;
    Vorpa::IVorpa* api = resources.getVorpaAPI();
    if (!api->ProjectClose(resources.getProjectHandle(), 0)) return false;
    resources.setProjectHandle(0);
    if (!api->IsLibraryLoaded())
        Vorpa::printLine("Closed the project; the VORPA library could not be opened again: " +
                         Vorpa::toNarrowText(api->LoadFailure()));
    return true;
}

// [[Rcpp::export]]
bool TestLoadedApi(std::wstring path) {
    std::unique_ptr<Vorpa::IVorpa> api = Vorpa::VorpaAPI::getVorpaAPI(path);
    return api != nullptr;
}

namespace {
// An allocation that fails deep inside a data call would reach R as "std::bad_alloc"; the
// caller learns instead which call on which identifier ran out of memory.
template <class Call>
auto namingMemoryFailure(const char* operation, const std::wstring& identifierName, Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        throw Vorpa::VorpaException(std::string("Not enough memory to ") + operation +
                                    " identifier " + Vorpa::toNarrowText(identifierName));
    }
}

SEXP readData(const std::wstring& identifierName) {
    const R::InterruptsHeld held;
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    Vorpa::VorpaSpace* space = resources.getSpace();
    if (!space) throw std::logic_error(Vorpa::NoSpaceMessage);
    std::shared_ptr<Vorpa::MultiDimIdentifier> multiDim = space->obtainIdentifier(identifierName);
    if (multiDim->getDimension() == 0) {
        R::Value rval;
        if (!multiDim->storeScalarTo(rval))
            throw Vorpa::VorpaException("GetData::storeScalarTo", resources.getSharedVorpaAPI());
        Rcpp::Shield<SEXP> value(rval.createSExpr());
        if (rval.widenedToDouble()) Vorpa::warnValuesAsDouble(identifierName);
        return value;
    }
    R::ReadTable dt;
    multiDim->storeTo(dt);
    Rcpp::Shield<SEXP> frame(dt.createDataFrame());
    if (dt.widenedToDouble()) Vorpa::warnValuesAsDouble(identifierName);
    return frame;
}
}  // namespace

// The data operations use no random numbers: R's generator state is neither read nor
// written back, which a small call would otherwise pay for.
// [[Rcpp::export(rng = false)]]
SEXP GetData(std::wstring identifierName) {
    return Vorpa::markedDataCall("GetData", identifierName, [&] {
        return namingMemoryFailure("read", identifierName,
                                   [&] { return readData(identifierName); });
    });
}

namespace {
// The sets outlive the call in the space's cache: however a write ends, even by a jump out
// of R, none of them keeps its mode for unknown elements.
class ModeReset {
  public:
    explicit ModeReset(Vorpa::MultiDimIdentifier& identifier) : m_Identifier(identifier) {}
    ~ModeReset() { m_Identifier.setModeForNewElements(0); }
    ModeReset(const ModeReset&) = delete;
    ModeReset& operator=(const ModeReset&) = delete;

  private:
    Vorpa::MultiDimIdentifier& m_Identifier;
};

// SetData and UpdateData: the same checks; a multi-dimensional identifier takes the rows
// through `write`.
template <class Write>
void writeDataIn(SEXP data, const std::wstring& identifierName, SEXP modeForUnknownElements,
                 Write write) {
    const R::InterruptsHeld held;
    const int mode = Vorpa::unknownElementMode(modeForUnknownElements);
    // The conversion to a data frame evaluates a call with the data as its argument: a
    // name or a call given as data would run, and what it gives back would be written.
    if (TYPEOF(data) == SYMSXP || TYPEOF(data) == LANGSXP)
        throw Vorpa::VorpaException(std::string("Data of type ") + Rf_type2char(TYPEOF(data)) +
                                    " cannot be written as a data frame");
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    Vorpa::VorpaSpace* space = resources.getSpace();
    if (!space) throw std::logic_error(Vorpa::NoSpaceMessage);
    if (resources.modelProcess() != getpid())
        throw Vorpa::VorpaException(
            "Data cannot be written from process " + std::to_string(getpid()) +
            ", forked from process " + std::to_string(resources.modelProcess()) +
            " where the engine holds the model: the write would change only this process's "
            "copy, and be lost");
    std::shared_ptr<Vorpa::MultiDimIdentifier> multiDim = space->obtainIdentifier(identifierName);
    ModeReset modeReset(*multiDim);
    if (multiDim->getDimension() == 0) {
        // A scalar has no domain set to take the mode.
        R::Value value(data);
        multiDim->loadScalarFrom(value);
        return;
    }
    multiDim->setModeForNewElements(mode);
    // Declared before the table, whose columns keep their texts in large blocks too: every
    // large buffer of the write, the table's included, goes back to the pool for the next.
    Vorpa::LargeBlockReuse reuse;
    Rcpp::DataFrame df(R::asDataFrame(data));
    R::WriteTable wt(&df);
    write(*multiDim, wt);
}

template <class Write>
void writeData(SEXP data, const std::wstring& identifierName, SEXP modeForUnknownElements,
               Write write) {
    namingMemoryFailure("write", identifierName,
                        [&] { writeDataIn(data, identifierName, modeForUnknownElements, write); });
}
}  // namespace

// [[Rcpp::export(rng = false)]]
void SetData(SEXP data, std::wstring identifierName, SEXP modeForUnknownElements) {
    Vorpa::markedDataCall("SetData", identifierName, [&] {
        writeData(data, identifierName, modeForUnknownElements,
                  [](Vorpa::MultiDimIdentifier& identifier, R::WriteTable& wt) {
                      identifier.loadFrom(wt);
                  });
        return R_NilValue;
    });
}

// [[Rcpp::export(rng = false)]]
void UpdateData(SEXP data, std::wstring identifierName, SEXP modeForUnknownElements) {
    Vorpa::markedDataCall("UpdateData", identifierName, [&] {
        writeData(data, identifierName, modeForUnknownElements,
                  [](Vorpa::MultiDimIdentifier& identifier, R::WriteTable& wt) {
                      identifier.updateFrom(wt);
                  });
        return R_NilValue;
    });
}
