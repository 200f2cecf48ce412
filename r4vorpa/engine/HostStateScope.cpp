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
    // Set while a script's profiler (Rprof()) is R's own: its timer paused, its handler.
    bool profiles = false;
    itimerval profilingTimer{};
    struct sigaction profilingAction {};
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

bool sameAction(const struct sigaction& a, const struct sigaction& b) {
    return a.sa_handler == b.sa_handler && (a.sa_flags & SA_SIGINFO) == (b.sa_flags & SA_SIGINFO);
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
    getitimer(ITIMER_PROF, &m_HostProfilingTimer);
    sigaction(SIGPROF, nullptr, &m_HostProfilingAction);
    if (g_R.profiles) {
        sigaction(SIGPROF, &g_R.profilingAction, nullptr);
        setitimer(ITIMER_PROF, &g_R.profilingTimer, nullptr);
    }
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
    // R's profiler, left running, would go on sampling while the host works: its handler
    // would write R's call stack to R's file from the host's threads, and its signal cut the
    // host's waits short. It counts R's time only, as under Rscript.
    struct sigaction rsAction {};
    sigaction(SIGPROF, nullptr, &rsAction);
    g_R.profiles = !sameAction(rsAction, m_HostProfilingAction);
    if (g_R.profiles) {
        getitimer(ITIMER_PROF, &g_R.profilingTimer);
        g_R.profilingAction = rsAction;
        setitimer(ITIMER_PROF, &m_HostProfilingTimer, nullptr);
        sigaction(SIGPROF, &m_HostProfilingAction, nullptr);
    }
}

}  // namespace r4vorpa
