/*
 * Tries the sequence without one chunk of steps after another and keeps each shorter version that
 * still fails. Any failure counts, even a different one from the first.
 */
#include "Shrink.h"

#include <algorithm>

namespace lifecyclemodel {

ShrinkResult shrink(std::vector<Step> failing, const FailingStep& failsAt, std::size_t maxRuns) {
    ShrinkResult result;
    std::size_t chunk = failing.size() / 2;
    while (chunk >= 1) {
        bool removedAny = false;
        for (std::size_t from = 0; from < failing.size();) {
            if (result.runs == maxRuns) {
                result.complete = false;
                result.steps = failing;
                return result;
            }
            std::vector<Step> candidate(failing.begin(), failing.begin() + from);
            const std::size_t to = std::min(failing.size(), from + chunk);
            candidate.insert(candidate.end(), failing.begin() + to, failing.end());
            ++result.runs;
            const std::optional<std::size_t> failedAt = failsAt(candidate);
            if (failedAt) {
                // Steps after the failing one play no part.
                if (*failedAt + 1 < candidate.size()) candidate.resize(*failedAt + 1);
                failing = std::move(candidate);
                removedAny = true;
            } else {
                from += chunk;
            }
        }
        // The size shrinks only after a pass that removed nothing, so single steps are retried
        // until none can go; then 1 halves to 0 and the loop ends.
        if (!removedAny) chunk /= 2;
        chunk = std::min(chunk, failing.size() / 2 > 0 ? failing.size() / 2 : std::size_t{1});
    }
    result.steps = failing;
    return result;
}

}  // namespace lifecyclemodel
