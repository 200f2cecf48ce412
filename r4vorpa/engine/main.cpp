// The plug-in's face to the host: four procedures with C linkage. One R engine sits behind
// them on a stack of shared references, so that nested starts and stops pair up.
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/CallTurn.h"
#include "engine/EngineHostLink.h"
#include "engine/ForkedCopy.h"
#include "engine/HostErrors.h"
#include "engine/REngine.h"

#define R4VORPA_EXPORT extern "C" __attribute__((visibility("default")))

std::vector<std::shared_ptr<r4vorpa::REngine>> g_REngines;

R4VORPA_EXPORT const wchar_t* R_home() { return nullptr; }

namespace {
// Statics end in the reverse order of their making, and the engines' close step, which runs
// when the plug-in is unloaded or the process ends with R still started, uses the engine's
// other statics. Made at the first start, after those, this ends the engines before them.
struct EnginesEndFirst {
    ~EnginesEndFirst() { g_REngines.clear(); }
};

// Set while the last stop closes what scripts left open, on the thread that holds the turn.
bool g_Stopping = false;
struct Stopping {
    Stopping() { g_Stopping = true; }
    ~Stopping() { g_Stopping = false; }
};
}  // namespace

R4VORPA_EXPORT void R_initialize(const wchar_t* rHome) {
    r4vorpa::CallTurn turn;
    const r4vorpa::ForkedCopyEnds copyEnds;
    static EnginesEndFirst enginesEndFirst;
    if (!g_REngines.empty()) {
        // A nested start shares the running engine whatever R home it names.
        r4vorpa::guarded(L"R_initialize", [] { g_REngines.push_back(g_REngines.back()); });
        return;
    }
    // What the stop runs in R may reach the procedures (an exit finalizer through .C of this
    // library). A start there would leave R started behind the model's back, and the model's
    // next stop would close nothing.
    if (g_Stopping) {
        r4vorpa::guarded(L"R_initialize", [] {
            throw std::runtime_error("R_initialize: R cannot be started while it is being stopped");
        });
        return;
    }
    r4vorpa::guarded(L"R_initialize", [rHome, &copyEnds] {
        r4vorpa::endingForkedCopies(copyEnds, [rHome] {
            // On failure the engine is destroyed during unwinding, before the error is raised.
            auto engine = std::make_shared<r4vorpa::REngine>(&r4vorpa::engineHostLink());
            engine->initialize(rHome != nullptr && rHome[0] != L'\0' ? rHome : R_home());
            g_REngines.push_back(std::move(engine));
        });
    });
}

R4VORPA_EXPORT void R_executeScript(const wchar_t* script) {
    r4vorpa::CallTurn turn;
    const r4vorpa::ForkedCopyEnds copyEnds;
    if (g_REngines.empty()) return;
    // The script may make the host stop R before it ends; its engine lives until it has.
    const std::shared_ptr<r4vorpa::REngine> engine = g_REngines.back();
    r4vorpa::guarded(L"R_executeScript", [&engine, script, &copyEnds] {
        r4vorpa::endingForkedCopies(copyEnds, [&engine, script] { engine->executeScript(script); });
    });
}

R4VORPA_EXPORT void R_terminate() {
    r4vorpa::CallTurn turn;
    const r4vorpa::ForkedCopyEnds copyEnds;
    if (g_REngines.empty()) return;
    std::shared_ptr<r4vorpa::REngine> engine = std::move(g_REngines.back());
    g_REngines.pop_back();
    if (!g_REngines.empty()) return;  // only a nested start undone; R keeps running

    std::exception_ptr failure;
    {
        const Stopping stopping;
        try {
            r4vorpa::endingForkedCopies(copyEnds, [&engine] { engine->terminate(); });
        } catch (...) {
            failure = std::current_exception();
        }
        engine.reset();  // the last reference: the destructor runs the close script again
    }
    if (failure) r4vorpa::guarded(L"R_terminate", [&failure] { std::rethrow_exception(failure); });
}
