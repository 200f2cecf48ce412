#include "engine/HostStateScope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace r4vorpa {

namespace {
// The signals whose handlers R's own code installs and leaves installed when a call ends:
// its profiler's (Rprof()), and, once a script has forked (parallel's mclapply, mcparallel,
// makeForkCluster), the one that collects R's children. Left to the host, R's profiler would
// go on sampling while the host works, writing R's call stack to R's file from the host's
// threads and cutting the host's waits short; and the host would never hear of its own
// children's ends. Only these are asked for: each question about a signal's handler is a
// system call, and a script's call takes a few dozen microseconds in all.
constexpr int rsSignals[] = {SIGPROF, SIGCHLD};
static_assert(std::size(rsSignals) == HostStateScope::switchedSignals);
constexpr std::size_t profiling = 0;  // the index of SIGPROF, whose timer counts R's time only
constexpr std::size_t children = 1;   // the index of SIGCHLD

// R's side of the process state between two calls; R is one per process, so is this. The
// directory is held open, so that it is found again even after it has been renamed.
struct RsState {
    int directory = -1;
    std::string locale;
    bool hasMask = false;
    mode_t mask = 0;
    EnvironmentChanges environment;
    // What was last read of the host's environment, with the fingerprint it had then and when
    // the last call gave it back; what puts it back over R's; and R's fingerprint as a call
    // began. A call into R would otherwise read both whole and compare them every time,
    // a fifth of a one-line script's cost, where nearly always neither side changed anything.
    std::shared_ptr<const EnvironmentChanges::Variables> hostEnvironment;
    std::uint64_t hostFingerprint = 0;
    std::optional<EnvironmentChanges> undo;
    std::uint64_t rsFingerprint = 0;
    // Whether R had a handler of its own for each of rsSignals when its last call ended, and
    // which: its profiler's timer is paused meanwhile.
    bool handles[std::size(rsSignals)]{};
    struct sigaction actions[std::size(rsSignals)]{};
    itimerval profilingTimer{};
};
RsState g_R;
// The scope of the outermost call into R, the one that switched from the host's state.
const HostStateScope* g_Outermost = nullptr;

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

// Does what an ignored SIGPIPE does: the write fails with EPIPE. A host commonly ignores the
// signal, and the commands a script starts would inherit that, where under Rscript they find
// it at its default: a pipeline whose reader has gone would not end them, and a shell loop
// writing into it would go on for ever. A handled signal, unlike an ignored one, is back at
// its default in a started program.
void brokenPipeAsIgnored(int) {}

void changeTo(int directory) {
    if (directory >= 0 && fchdir(directory) != 0) {
        // The directory has gone: the process stays where it is.
    }
}
}  // namespace

HostStateScope::HostStateScope() {
    // A call made from inside a running script (a host calling back) finds the process in
    // R's state, as the script has it now; what R kept at the end of its last call is older.
    if (g_Outermost != nullptr) return;
    g_Outermost = this;
    m_HostDirectory = openCurrentDirectory();
    try {
        m_HostLocale = currentLocale();
        if (const char* type = std::setlocale(LC_CTYPE, nullptr)) m_HostCharacterType = type;
    } catch (...) {
    }
    changeTo(g_R.directory);
    if (!g_R.locale.empty() && g_R.locale != m_HostLocale)
        std::setlocale(LC_ALL, g_R.locale.c_str());
    m_HostMask = g_R.hasMask ? umask(g_R.mask) : currentMask();
    try {
        if (!g_R.hostEnvironment || EnvironmentChanges::fingerprint() != g_R.hostFingerprint) {
            g_R.hostEnvironment.reset();
            g_R.undo.reset();
            g_R.hostEnvironment = std::make_shared<const EnvironmentChanges::Variables>(
                EnvironmentChanges::current());
        }
        m_HostEnvironment = g_R.hostEnvironment;
        g_R.environment.apply();
        g_R.rsFingerprint = EnvironmentChanges::fingerprint();
    } catch (...) {
        m_HostEnvironment.reset();
    }
    getitimer(ITIMER_PROF, &m_HostProfilingTimer);
    for (std::size_t i = 0; i < std::size(rsSignals); ++i) {
        sigaction(rsSignals[i], nullptr, &m_HostActions[i]);
        if (g_R.handles[i]) sigaction(rsSignals[i], &g_R.actions[i], nullptr);
    }
    if (g_R.handles[profiling]) setitimer(ITIMER_PROF, &g_R.profilingTimer, nullptr);
    sigaction(SIGPIPE, nullptr, &m_HostPipeAction);
    if ((m_HostPipeAction.sa_flags & SA_SIGINFO) == 0 && m_HostPipeAction.sa_handler == SIG_IGN) {
        struct sigaction asIgnored {};
        asIgnored.sa_handler = brokenPipeAsIgnored;
        asIgnored.sa_flags = SA_RESTART;
        sigemptyset(&asIgnored.sa_mask);
        m_PipeSwitched = sigaction(SIGPIPE, &asIgnored, nullptr) == 0;
    }
    // R's children that ended between two calls signalled the host's handler: R's hears of
    // them now (a handler of children's ends looks at them all, whatever signal woke it), or
    // R would wait for them, as a fork cluster's stop does, until it gave up.
    if (g_R.handles[children]) raise(SIGCHLD);
}

HostStateScope::~HostStateScope() {
    if (g_Outermost != this) return;  // the script that called back goes on in R's state
    g_Outermost = nullptr;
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
    if (m_HostEnvironment) {
        try {
            if (!g_R.undo || EnvironmentChanges::fingerprint() != g_R.rsFingerprint) {
                g_R.undo.reset();
                EnvironmentChanges rsChanges =
                    EnvironmentChanges::between(*m_HostEnvironment, EnvironmentChanges::current());
                g_R.undo = rsChanges.undoneOn(*m_HostEnvironment);
                g_R.environment = std::move(rsChanges);
            }
            g_R.undo->apply();
            g_R.hostFingerprint = EnvironmentChanges::fingerprint();
        } catch (...) {
            // Without the memory to compare them, R's changes stay where they are.
            g_R.undo.reset();
            g_R.hostEnvironment.reset();
        }
    }
    if (m_PipeSwitched) sigaction(SIGPIPE, &m_HostPipeAction, nullptr);
    for (std::size_t i = 0; i < std::size(rsSignals); ++i) {
        struct sigaction rsAction {};
        sigaction(rsSignals[i], nullptr, &rsAction);
        g_R.handles[i] = !sameAction(rsAction, m_HostActions[i]);
        if (!g_R.handles[i]) continue;
        g_R.actions[i] = rsAction;
        // The profiler's timer stops before its handler goes: no tick finds the host's.
        if (i == profiling) {
            getitimer(ITIMER_PROF, &g_R.profilingTimer);
            setitimer(ITIMER_PROF, &m_HostProfilingTimer, nullptr);
        }
        sigaction(rsSignals[i], &m_HostActions[i], nullptr);
    }
}

const std::string& HostStateScope::hostsCharacterType() {
    static const std::string none;
    return g_Outermost != nullptr ? g_Outermost->m_HostCharacterType : none;
}

}  // namespace r4vorpa
