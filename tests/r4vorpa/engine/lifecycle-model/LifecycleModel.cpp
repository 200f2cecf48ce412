/*
 * Predicts, one step at a time, the concrete call to make and the errors it should raise, without
 * touching R or the plug-in. next() hands the step to one private method per procedure, which
 * builds the call from the state earlier steps left and then moves that state on. Steps must
 * therefore be fed once each, in the order they are performed, to a model as fresh as the process
 * it describes. showCall() uses no state and only turns a call into text.
 */
#include "LifecycleModel.h"

#include <utility>

namespace lifecyclemodel {

namespace {
const wchar_t* const installText =
    L"Make sure that R is installed in your system. In case R is missing, install it and then "
    L"close and reopen VORPA.";

Call callWith(Procedure procedure, std::wstring argument) {
    return Call{procedure, true, std::move(argument)};
}
Call callWithout(Procedure procedure) { return Call{procedure, false, L""}; }

// R code put ahead of a script's own work, so that a drift in state comes out as an error nobody
// predicted. A counter never set counts as 0, as m_Counter does at first. With expected 2 and 5 in
// R, the script stops with "counter is 5, the model says 2".
std::wstring counterCheck(int expected) {
    const std::wstring n = std::to_wstring(expected);
    return L"seen <- get0('counter', ifnotfound = 0L); if (!identical(seen, " + n +
           L"L)) stop('counter is ', seen, ', the model says " + n + L"'); ";
}
}  // namespace

LifecycleModel::LifecycleModel(ModelPaths paths, bool failedStartCounts)
    : m_Paths(std::move(paths)), m_FailedStartCounts(failedStartCounts) {}

Prediction LifecycleModel::next(const Step& step) {
    switch (step.procedure) {
        case Procedure::Start:
            return start(step.home);
        case Procedure::Script:
            return script(step.script);
        case Procedure::Stop:
            return stop();
        case Procedure::Reload:
            return reload();
    }
    return {};
}

std::wstring LifecycleModel::homePath(Home home) const {
    switch (home) {
        case Home::Good:
            return m_Paths.goodHome;
        case Home::GoodWithSlash:
            return m_Paths.goodHome + L"/";
        case Home::WithoutR:
            return m_Paths.homeWithoutR;
        case Home::Missing:
            return m_Paths.missingHome;
        case Home::Empty:
        case Home::Null:
            break;
    }
    // Empty and Null share this text; start() keeps them apart by passing no argument for Null.
    return L"";
}

Prediction LifecycleModel::start(Home home) {
    Prediction p{home == Home::Null ? callWithout(Procedure::Start)
                                    : callWith(Procedure::Start, homePath(home)),
                 {}};
    // A nested start shares the running R whatever home it names.
    if (m_Nesting > 0) {
        ++m_Nesting;
        return p;
    }
    switch (home) {
        case Home::Good:
        case Home::GoodWithSlash:
            // Reached only at nesting 0. m_RStarted is never set back, which is what makes later
            // starts from other homes fail differently.
            m_Nesting = 1;
            m_RStarted = true;
            return p;
        case Home::Empty:
        case Home::Null:
            p.errors.push_back({L"R_initialize", installText});
            break;
        case Home::WithoutR:
        case Home::Missing:
            // Once R runs in the process, a start from any other home is refused before
            // anything is looked for there.
            if (m_RStarted)
                p.errors.push_back({L"R_initialize", L"R from " + m_Paths.goodHome});
            else
                p.errors.push_back({L"R_initialize", L"Could not locate R, shared object " +
                                                         homePath(home) + L"/lib/libR.so"});
            break;
    }
    // Under the wrong rule the failed start is pending: the next script is predicted to run, and
    // the next start to nest.
    if (m_FailedStartCounts) m_Nesting = 1;
    return p;
}

Prediction LifecycleModel::script(Script script) {
    const std::wstring next = std::to_wstring(m_Counter + 1);
    Prediction p{callWith(Procedure::Script, L""), {}};
    std::wstring& text = p.call.argument;
    // What R does when the script runs; nothing at all happens while no start is pending.
    const bool runs = m_Nesting > 0;
    auto fails = [&p, runs](std::wstring message) {
        if (runs) p.errors.push_back({L"R_executeScript", std::move(message)});
    };
    switch (script) {
        case Script::Count:
            // The text is built before the counter moves: at 4 it checks for 4 and assigns 5, then
            // the model goes to 5. With no start pending the script is still passed, but the model
            // stays at 4.
            text = counterCheck(m_Counter) + L"counter <- " + next + L"L";
            if (runs) ++m_Counter;
            break;
        case Script::FailAfterCounting:
            // The assignment before stop() holds although the script fails, so the model counts
            // this step too. The one after stop() must not run; if it did, a later counter check
            // would show it.
            text = counterCheck(m_Counter) + L"counter <- " + next +
                   L"L; stop('the model step fails'); counter <- 0L";
            fails(L"R_tryEval: Error: the model step fails");
            if (runs) ++m_Counter;
            break;
        case Script::Incomplete:
            // A text that does not parse is expected not to run even in part, so m_Counter stays
            // and the leading assignment acts as a trap.
            text = L"counter <- 0L; f(";
            fails(L"R_tryEval: PARSE_INCOMPLETE");
            break;
        case Script::SyntaxError:
            text = L"counter <- 0L; counter counter";
            fails(L"R_tryEval: PARSE_ERROR");
            break;
        case Script::NullPointer:
            p.call = callWithout(Procedure::Script);
            fails(L"R_executeScript: no script given");
            break;
        case Script::EmptyText:
            break;
        case Script::OpenProject:
            text = L"stopifnot(vorpa4r::LoadVorpaAndOpenProject('libvorpa3.so', '" +
                   m_Paths.project + L"'))";
            if (runs) m_ProjectOpen = true;
            break;
        case Script::CloseProject:
            // The expected result is taken from m_ProjectOpen before it is cleared, so a second
            // close in a row expects FALSE.
            text = L"stopifnot(identical(vorpa4r::CloseProject(), " +
                   std::wstring(m_ProjectOpen ? L"TRUE" : L"FALSE") + L"))";
            if (runs) m_ProjectOpen = false;
            break;
    }
    return p;
}

// Testing the nesting before the decrement keeps an unmatched stop from taking it below zero. From
// nesting 2, the first stop leaves the project open and the second closes it.
Prediction LifecycleModel::stop() {
    // Only the stop that matches the first start closes what the package opened.
    if (m_Nesting > 0 && --m_Nesting == 0) endEngine();
    return Prediction{callWithout(Procedure::Stop), {}};
}

// Unloading drops every start still pending; the engine's close step runs as at a last stop,
// and R stays running in the process.
Prediction LifecycleModel::reload() {
    // m_RStarted and m_Counter are left alone, since they describe R and not the plug-in.
    if (m_Nesting > 0) endEngine();
    m_Nesting = 0;
    return Prediction{callWithout(Procedure::Reload), {}};
}

void LifecycleModel::endEngine() { m_ProjectOpen = false; }

std::wstring LifecycleModel::describe() const {
    return L"nesting " + std::to_wstring(m_Nesting) + L", counter " + std::to_wstring(m_Counter) +
           L", project " + (m_ProjectOpen ? L"open" : L"closed");
}

std::wstring showCall(const Call& call) {
    std::wstring argument = L"nullptr";
    if (call.hasArgument) {
        argument = L"L\"";
        for (wchar_t c : call.argument) {
            if (c == L'"' || c == L'\\') argument += L'\\';
            argument += c;
        }
        argument += L'"';
    }
    switch (call.procedure) {
        case Procedure::Start:
            return L"R_initialize(" + argument + L");";
        case Procedure::Script:
            return L"R_executeScript(" + argument + L");";
        case Procedure::Stop:
            return L"R_terminate();";
        case Procedure::Reload:
            return L"dlclose(plugin); plugin = dlopen(PLUGIN_PATH, RTLD_NOW);";
    }
    return L"";
}

}  // namespace lifecyclemodel
