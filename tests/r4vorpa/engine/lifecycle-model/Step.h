// One step of a generated call sequence, in terms that do not depend on what came before:
// the model turns it into a concrete call (the script text names the count it expects) only
// when the sequence is run, so that a shrunk sequence stays meaningful.
#pragma once

#include <cstdint>
#include <vector>

namespace lifecyclemodel {

// Reload: the host unloads the plug-in and loads it again.
enum class Procedure { Start, Script, Stop, Reload };

// R homes a start may name.
enum class Home { Good, GoodWithSlash, Empty, Null, WithoutR, Missing };

// Scripts a step may run.
enum class Script {
    Count,              // checks R's counter against the model and advances it
    FailAfterCounting,  // advances the counter, then stops with an R error
    Incomplete,         // does not parse: the text ends early
    SyntaxError,        // does not parse: two names in a row
    NullPointer,
    EmptyText,
    OpenProject,  // the R package loads the engine the host holds and opens a project
    CloseProject  // the R package's close, whose result the model predicts
};

struct Step {
    Procedure procedure;
    Home home = Home::Good;         // for a start
    Script script = Script::Count;  // for a script
};

// A sequence of the given length; the same seed gives the same sequence.
std::vector<Step> generateSteps(std::uint64_t seed, std::size_t count);

}  // namespace lifecyclemodel
