#include "engine/HostStateScope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace r4vorpa {

namespace {
// R's side of the process state between two calls; R is one per process, so is this. The
// directory is held open, so that it is found again even after it has been renamed.
struct RsState {
    int directory = -1;
    std::string locale;
    bool hasMask = false;
    mode_t mask = 0;
};
RsState g_R;

int openCurrentDirectory() { return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

std::string currentLocale() {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    return locale != nullptr ? locale : std::string();
}

// The mask can only be read by setting it; the kernel shows it without that, and a host
// thread creating a file meanwhile must not get another mask for a moment.
mode_t currentMask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

void changeTo(int directory) {
    if (directory >= 0 && fchdir(directory) != 0) {
        // The directory has gone: the process stays where it is.
    }
}
}  // namespace

HostStateScope::HostStateScope() : m_HostDirectory(openCurrentDirectory()) {
    try {
        m_HostLocale = currentLocale();
    } catch (...) {
    }
    changeTo(g_R.directory);
    if (!g_R.locale.empty() && g_R.locale != m_HostLocale)
        std::setlocale(LC_ALL, g_R.locale.c_str());
    m_HostMask = g_R.hasMask ? umask(g_R.mask) : currentMask();
}

HostStateScope::~HostStateScope() {
    const int rsDirectory = openCurrentDirectory();
    if (rsDirectory >= 0) {
        if (g_R.directory >= 0) close(g_R.directory);
        g_R.directory = rsDirectory;
    }
    changeTo(m_HostDirectory);
    if (m_HostDirectory >= 0) close(m_HostDirectory);
    try {
        g_R.locale = currentLocale();
    } catch (...) {
        g_R.locale.clear();
    }
    if (!m_HostLocale.empty() && g_R.locale != m_HostLocale)
        std::setlocale(LC_ALL, m_HostLocale.c_str());
    g_R.mask = umask(m_HostMask);
    g_R.hasMask = true;
}

}  // namespace r4vorpa
