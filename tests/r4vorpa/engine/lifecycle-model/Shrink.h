// Shrinking a failing step sequence to a short one that still fails, by removing ever
// smaller runs of steps for as long as the sequence keeps failing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Step.h"

namespace lifecyclemodel {

// Gives the index of the step at which a sequence fails, or nothing when it passes.
using FailingStep = std::function<std::optional<std::size_t>(const std::vector<Step>&)>;

struct ShrinkResult {
    std::vector<Step> steps;
    std::size_t runs = 0;
    bool complete = true;  // false when the run budget ended the search
};

// `failing` fails at its last step. No single step can be taken out of a complete result.
ShrinkResult shrink(std::vector<Step> failing, const FailingStep& failsAt, std::size_t maxRuns);

}  // namespace lifecyclemodel
