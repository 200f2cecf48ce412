// One locale category of the process for the life of the object: the locale it had before
// comes back when the object goes, also when a test ends by an exception.
#pragma once

#include <clocale>
#include <stdexcept>
#include <string>

namespace testsupport {

class ScopedLocale {
  public:
    explicit ScopedLocale(int category = LC_CTYPE)
        : m_Category(category), m_Saved(std::setlocale(category, nullptr)) {}
    // Switches at once; a locale this machine lacks is an error of the test's set-up. Delegating,
    // so that the destructor runs whenever the switch has been tried.
    ScopedLocale(int category, const char* name) : ScopedLocale(category) {
        if (!set(name)) throw std::runtime_error(std::string("locale not available: ") + name);
    }
    ~ScopedLocale() { std::setlocale(m_Category, m_Saved.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // False, with the locale unchanged, when the machine lacks it.
    bool set(const char* name) { return std::setlocale(m_Category, name) != nullptr; }

  private:
    int m_Category;
    std::string m_Saved;
};

}  // namespace testsupport
