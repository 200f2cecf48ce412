// The text of the std::runtime_error an action throws, or "(no failure)", so that a test
// compares what went wrong in one expression.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace testsupport {

inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace testsupport
