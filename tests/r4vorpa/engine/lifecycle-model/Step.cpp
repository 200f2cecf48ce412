#include "Step.h"

#include <random>

namespace lifecyclemodel {

namespace {
// Starts and stops about as often as each other, so that the nesting wanders up and down
// through zero; the good R home is the most frequent, so that R is often running.
const Home homes[] = {Home::Good,  Home::Good, Home::Good,     Home::GoodWithSlash,
                      Home::Empty, Home::Null, Home::WithoutR, Home::Missing};
const Script scripts[] = {
    Script::Count,       Script::Count,       Script::Count,       Script::FailAfterCounting,
    Script::Incomplete,  Script::SyntaxError, Script::NullPointer, Script::EmptyText,
    Script::OpenProject, Script::CloseProject};

template <typename T, std::size_t N>
const T& pick(std::mt19937_64& random, const T (&choices)[N]) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}
}  // namespace

std::vector<Step> generateSteps(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 random(seed);
    std::vector<Step> steps;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned roll = std::uniform_int_distribution<unsigned>(0, 99)(random);
        if (roll < 2)
            steps.push_back({Procedure::Reload, Home::Good, Script::Count});
        else if (roll < 26)
            steps.push_back({Procedure::Start, pick(random, homes), Script::Count});
        else if (roll < 50)
            steps.push_back({Procedure::Stop, Home::Good, Script::Count});
        else
            steps.push_back({Procedure::Script, Home::Good, pick(random, scripts)});
    }
    return steps;
}

}  // namespace lifecyclemodel
