/*
 * Plays a step sequence in a forked child and tells the parent how it ended. In the child,
 * runSteps() asks the model for each call, performs it on the plug-in and compares the errors the
 * engine collected, stopping at the first difference. The child writes its progress and findings
 * to a shared ChildReport, which outlives it even when it is killed; the parent combines that with
 * the exit status into an Outcome. reproduction() replays only the model, so it needs no child.
 */
#include "SequenceRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <stdexcept>

#include "../PluginHarness.h"
#include "SimulatedEngine.h"

namespace lifecyclemodel {

namespace {

// Scripts and paths of the tests are ASCII; anything else shows as '?'.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 0 && c < 128) ? static_cast<char>(c) : '?';
    return out;
}

std::string showErrors(const std::vector<RaisedError>& errors) {
    if (errors.empty()) return "    nothing raised\n";
    std::string out;
    for (const RaisedError& e : errors)
        out += "    " + narrow(e.location) + ", severity " + std::to_string(e.severity) + ": \"" +
               narrow(e.message) + "\"\n";
    return out;
}

std::string showExpected(const std::vector<ExpectedError>& errors) {
    if (errors.empty()) return "    nothing raised\n";
    std::string out;
    for (const ExpectedError& e : errors)
        out +=
            "    " + narrow(e.location) + ", severity 1: \"" + narrow(e.messageStart) + "...\"\n";
    return out;
}

// Errors must match in number and order, and each raised message must begin with the expected
// text. A raised message shorter than that text compares unequal, so "R_tryEval" alone does not
// pass for "R_tryEval: PARSE_ERROR".
bool agrees(const std::vector<ExpectedError>& expected, const std::vector<RaisedError>& raised) {
    if (expected.size() != raised.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RaisedError& r = raised[i];
        if (r.severity != 1 || r.location != expected[i].location ||
            r.message.compare(0, expected[i].messageStart.size(), expected[i].messageStart) != 0)
            return false;
    }
    return true;
}

void perform(std::unique_ptr<Plugin>& plugin, const Call& call) {
    const wchar_t* argument = call.hasArgument ? call.argument.c_str() : nullptr;
    switch (call.procedure) {
        case Procedure::Start:
            plugin->initialize(argument);
            break;
        case Procedure::Script:
            plugin->executeScript(argument);
            break;
        case Procedure::Stop:
            plugin->terminate();
            break;
        case Procedure::Reload:
            // The old plug-in has to go before the new one is made; assigning directly would
            // construct the second while the first still existed.
            plugin.reset();
            plugin = std::make_unique<Plugin>();
            break;
    }
}

// What a child tells its parent; it lives in memory both share.
struct ChildReport {
    std::size_t currentStep;
    int disagreed;
    char text[16384];
};

void runSteps(const std::vector<Step>& steps, const RunSettings& settings, ChildReport& report) {
    // The engine is loaded before the plug-in and, being declared first, is destroyed after it, on
    // the early return as well.
    SimulatedEngine engine;
    auto plugin = std::make_unique<Plugin>();
    LifecycleModel model(settings.paths, settings.failedStartCounts);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Written before the call, so that the parent can name the step if the process dies inside
        // it.
        report.currentStep = i;
        const std::wstring before = model.describe();
        const Prediction prediction = model.next(steps[i]);
        perform(plugin, prediction.call);
        // Taking the errors also clears them in the engine, so each comparison sees those of one
        // call only.
        const std::vector<RaisedError> raised = engine.take();
        if (agrees(prediction.errors, raised)) continue;
        const std::string text =
            "step " + std::to_string(i + 1) + ": " + narrow(showCall(prediction.call)) +
            "\n  model before it: " + narrow(before) + "\n  the model expects:\n" +
            showExpected(prediction.errors) + "  the plug-in raised:\n" + showErrors(raised);
        // The report starts zero-filled, so leaving its last byte untouched keeps a text cut at
        // 16383 characters terminated.
        std::strncpy(report.text, text.c_str(), sizeof report.text - 1);
        report.disagreed = 1;
        return;
    }
    // The host may unload the plug-in while R runs; that is a step of its own.
    report.currentStep = steps.size();
    // The step index is now one past the last, which lets the parent tell a death in here from one
    // in the last step.
    plugin.reset();
}

}  // namespace

Outcome runInChild(const std::vector<Step>& steps, const RunSettings& settings) {
    // The mapping must be shared and made before the fork; in private memory the child's writes
    // would never reach the parent.
    void* shared = mmap(nullptr, sizeof(ChildReport), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto& report = *new (shared) ChildReport{};
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        alarm(settings.timeoutSeconds);  // a hang ends the child, and shows as a crash
        if (settings.quiet) {
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        try {
            runSteps(steps, settings, report);
        } catch (const std::exception& e) {
            std::snprintf(report.text, sizeof report.text, "the run could not go on: %s\n",
                          e.what());
            _exit(3);
        }
        // _exit() does not flush stdio buffers, so this is done by hand.
        std::fflush(stdout);
        // R and the plug-in stay as they are; the child ends without their clean-up.
        _exit(report.disagreed ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.step = report.currentStep;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.kind = Outcome::Agreed;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && report.disagreed) {
        // Status 1 alone is not enough: code in the child might itself exit with 1, and without
        // the flag that counts as a crash.
        outcome.kind = Outcome::Disagreed;
        outcome.report = report.text;
    } else {
        outcome.kind = Outcome::Crashed;
        const std::string where = report.currentStep < steps.size()
                                      ? "step " + std::to_string(report.currentStep + 1)
                                      : "unloading the plug-in after the last step";
        // The text is empty unless an exception left its message there. Dying of signal 11 with
        // currentStep at 2 reads "step 3: the process died of signal 11", as steps are counted
        // from 1 in reports but from 0 in Outcome.
        outcome.report =
            std::string(report.text) + where + ": the process " +
            (WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status)) +
                                       (WTERMSIG(status) == SIGALRM ? " (time out)" : "")
                                 : "ended with status " + std::to_string(WEXITSTATUS(status))) +
            "\n";
    }
    // Nothing may use the report after this; the outcome holds its own copy of the text.
    munmap(shared, sizeof(ChildReport));
    return outcome;
}

std::string reproduction(const std::vector<Step>& steps, const RunSettings& settings) {
    // A fresh model with the same settings gives the same calls and expectations as the run did,
    // the wrong rule included.
    LifecycleModel model(settings.paths, settings.failedStartCounts);
    std::string out;
    for (const Step& step : steps) {
        const Prediction p = model.next(step);
        out += narrow(showCall(p.call));
        for (const ExpectedError& e : p.errors)
            out +=
                "  // raises in " + narrow(e.location) + ": \"" + narrow(e.messageStart) + "...\"";
        out += "\n";
    }
    return out;
}

}  // namespace lifecyclemodel
