// One environment variable for the life of the object: whatever it held before, or its absence,
// comes back when the object goes, also when a test ends by an exception.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name) : m_Name(std::move(name)) {
        if (const char* value = std::getenv(m_Name.c_str())) m_Saved = value;
    }
    ScopedEnv(std::string name, const char* value) : ScopedEnv(std::move(name)) { set(value); }
    ~ScopedEnv() { set(m_Saved ? m_Saved->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A null value removes the variable.
    void set(const char* value) {
        if (value != nullptr)
            setenv(m_Name.c_str(), value, 1);
        else
            unsetenv(m_Name.c_str());
    }
    void unset() { set(nullptr); }

  private:
    std::string m_Name;
    std::optional<std::string> m_Saved;
};

}  // namespace testsupport
