// Random sequences of R_initialize, R_executeScript and R_terminate, run against the real
// plug-in with real R and the simulated engine, each call checked against the lifecycle model.
// A sequence the model does not predict is shrunk to a short reproduction.
//
//   r4vorpa_lifecycle_model [--steps N] [--seed N] [--shrink-runs N] [--wrong-rule]
//
// Without --seed the seed is random; it is printed either way, so any run can be repeated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SequenceRun.h"
#include "Shrink.h"
#include "Step.h"

namespace {

using namespace lifecyclemodel;

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

struct Options {
    std::size_t steps = 3000;
    std::uint64_t seed = std::random_device{}();
    std::size_t shrinkRuns = 300;
    bool wrongRule = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--wrong-rule") {
            options.wrongRule = true;
        } else if (arg == "--steps" && hasValue) {
            options.steps = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--shrink-runs" && hasValue) {
            options.shrinkRuns = std::strtoull(argv[++i], nullptr, 10);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--steps N] [--seed N] [--shrink-runs N] [--wrong-rule]\n",
                     argv[0]);
        return 2;
    }
    RunSettings settings;
    settings.paths = {widen(REAL_R_HOME), widen(EMPTY_R_HOME), L"/no/such/r-home",
                      widen(PROJECT_PATH)};
    settings.failedStartCounts = options.wrongRule;
    settings.quiet = true;  // R's own messages would bury the report
    // Generous for the machine: about a millisecond a step, and R's start.
    settings.timeoutSeconds = 60 + static_cast<unsigned>(options.steps / 50);
    std::printf("lifecycle model: %zu steps, seed %llu%s\n", options.steps,
                static_cast<unsigned long long>(options.seed),
                options.wrongRule ? ", with a deliberately wrong rule" : "");
    std::fflush(stdout);

    const std::vector<Step> steps = generateSteps(options.seed, options.steps);
    const Outcome outcome = runInChild(steps, settings);
    if (outcome.kind == Outcome::Agreed) {
        std::printf("every call did what the model predicts\n");
        return 0;
    }
    std::printf("DISAGREEMENT (seed %llu)\n%s", static_cast<unsigned long long>(options.seed),
                outcome.report.c_str());

    const std::vector<Step> failing(steps.begin(), steps.begin() + outcome.step + 1);
    const ShrinkResult shrunk = shrink(
        failing,
        [&settings](const std::vector<Step>& candidate) -> std::optional<std::size_t> {
            const Outcome o = runInChild(candidate, settings);
            if (o.kind == Outcome::Agreed) return std::nullopt;
            return o.step;
        },
        options.shrinkRuns);
    const Outcome last = runInChild(shrunk.steps, settings);
    std::printf("\nshrunk to %zu steps in %zu runs%s; it fails as follows:\n%s\n%s",
                shrunk.steps.size(), shrunk.runs,
                shrunk.complete ? "" : " (the run budget ended the search)", last.report.c_str(),
                reproduction(shrunk.steps, settings).c_str());
    return 1;
}
