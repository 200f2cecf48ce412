/*
 * Guards that save a piece of process-wide state when built and put it back when destroyed, so a
 * test may change it in between.
 */
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

// Restores one environment variable when the test ends, whatever the test did to it.
class ScopedEnvVar {
  public:
    explicit ScopedEnvVar(const char* name) : m_Name(name) {
        const char* value = std::getenv(name);
        // Kept apart from the value, so that a variable that was unset is removed again rather
        // than restored as empty.
        m_WasSet = value != nullptr;
        // Copied, because a later setenv may invalidate what getenv returned.
        if (m_WasSet) m_Value = value;
    }
    ~ScopedEnvVar() {
        if (m_WasSet)
            setenv(m_Name.c_str(), m_Value.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

    void set(const char* value) { setenv(m_Name.c_str(), value, 1); }
    void unset() { unsetenv(m_Name.c_str()); }

  private:
    std::string m_Name;
    std::string m_Value;
    bool m_WasSet;
};

// Restores the LC_CTYPE locale when the test ends.
class ScopedCtypeLocale {
  public:
    // A null name only queries; the result is copied since later setlocale calls may overwrite it.
    ScopedCtypeLocale() : m_Saved(std::setlocale(LC_CTYPE, nullptr)) {}
    ~ScopedCtypeLocale() { std::setlocale(LC_CTYPE, m_Saved.c_str()); }
    ScopedCtypeLocale(const ScopedCtypeLocale&) = delete;
    ScopedCtypeLocale& operator=(const ScopedCtypeLocale&) = delete;

    // False means the locale could not be set and the current one stays.
    bool set(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

  private:
    std::string m_Saved;
};
