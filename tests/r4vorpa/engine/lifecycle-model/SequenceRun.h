// Running a step sequence against the real plug-in, with real R, and comparing every call's
// raised errors with the model's prediction. R can start only once in a process and keeps its
// state, so every run from a fresh state takes a child process of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "LifecycleModel.h"
#include "Step.h"

namespace lifecyclemodel {

struct RunSettings {
    ModelPaths paths;
    bool failedStartCounts = false;  // the model's deliberately wrong rule
    bool quiet = false;              // R's and the package's output go nowhere
    unsigned timeoutSeconds = 60;
};

struct Outcome {
    enum Kind { Agreed, Disagreed, Crashed } kind = Agreed;
    std::size_t step = 0;  // the first step the model did not predict, or the one that died
    std::string report;
};

// Runs the steps in a forked child process, which ends when they end or at the first
// disagreement; a child that dies or overruns the time is a crash at the step it was in.
Outcome runInChild(const std::vector<Step>& steps, const RunSettings& settings);

// The calls the model makes of the steps, each with the errors it expects, as C lines.
std::string reproduction(const std::vector<Step>& steps, const RunSettings& settings);

}  // namespace lifecyclemodel
