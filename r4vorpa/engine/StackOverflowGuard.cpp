#include "engine/StackOverflowGuard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "engine/RApi.h"
#include "engine/ThreadStackScope.h"

namespace r4vorpa {

namespace {
// Room for R's error handling, which runs R code (condition handlers) before it unwinds.
constexpr std::size_t handlerStackSize = 4 * 1024 * 1024;
// Beyond its end a stack has a guard gap; R counts anything up to 16 MB past it as overflow.
constexpr std::uintptr_t beyondStackEnd = 16 * 1024 * 1024;
constexpr std::uintptr_t checkDisabled = static_cast<std::uintptr_t>(-1);

// Read by the signal handler: set before the handler is installed, cleared after it is gone.
struct Guarded {
    const RApi* api = nullptr;
    pid_t thread = 0;
    StackBounds stack;
    std::uintptr_t rsStackLimit = checkDisabled;
    volatile bool overflowed = false;
    struct sigaction hostsAction {};
};
Guarded g_Guarded;

bool onGuardedStack(const siginfo_t* info) {
    if (info == nullptr || gettid() != g_Guarded.thread) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return address < g_Guarded.stack.high && address + beyondStackEnd >= g_Guarded.stack.low;
}

void passToHost(int signal, siginfo_t* info, void* context) {
    const struct sigaction& host = g_Guarded.hostsAction;
    if ((host.sa_flags & SA_SIGINFO) != 0 && host.sa_sigaction != nullptr) {
        host.sa_sigaction(signal, info, context);
    } else if (host.sa_handler != SIG_DFL && host.sa_handler != SIG_IGN) {
        host.sa_handler(signal);
    } else {
        // Returning re-runs the faulting instruction, which now ends the process as the host
        // would have it end.
        sigaction(signal, &host, nullptr);
    }
}

void onFault(int signal, siginfo_t* info, void* context) {
    const RApi* api = g_Guarded.api;
    if (api == nullptr || !onGuardedStack(info)) {
        passToHost(signal, info, context);
        return;
    }
    g_Guarded.overflowed = true;
    *api->R_CStackLimit = checkDisabled;
    // Unwinds to the evaluation of the script through R's own error handling; the handler is
    // installed without blocking the signal, so none stays blocked after the jump.
    api->Rf_errorcall(*api->R_NilValue, "%s", "segfault from C stack overflow");
}

bool guardable(const RApi& api) {
    return api.Rf_errorcall != nullptr && api.R_CStackLimit != nullptr;
}
}  // namespace

StackOverflowGuard::StackOverflowGuard(const RApi& api) : m_Api(api) {
    // A call made from inside a running script is guarded by the call that runs it; a guard
    // of its own would hand faults to the outer one's handler and disarm it when done.
    if (g_Guarded.api != nullptr) return;
    StackBounds bounds;
    if (!guardable(api) || !currentThreadStack(bounds)) return;
    void* handlerStack = mmap(nullptr, handlerStackSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (handlerStack == MAP_FAILED) return;
    m_HandlerStack = handlerStack;
    m_HandlerStackSize = handlerStackSize;
    stack_t ownStack{};
    ownStack.ss_sp = handlerStack;
    ownStack.ss_size = handlerStackSize;
    if (sigaltstack(&ownStack, &m_HostsAltStack) != 0) return;

    g_Guarded.api = &api;
    g_Guarded.thread = gettid();
    g_Guarded.stack = bounds;
    g_Guarded.rsStackLimit = *api.R_CStackLimit;
    g_Guarded.overflowed = false;
    struct sigaction action {};
    action.sa_sigaction = onFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    if (sigaction(SIGSEGV, &action, &m_HostsAction) != 0) {
        sigaltstack(&m_HostsAltStack, nullptr);
        g_Guarded.api = nullptr;
        return;
    }
    g_Guarded.hostsAction = m_HostsAction;
    m_Installed = true;
}

StackOverflowGuard::~StackOverflowGuard() {
    if (m_Installed) {
        sigaction(SIGSEGV, &m_HostsAction, nullptr);
        rearm();
        g_Guarded.api = nullptr;
        sigaltstack(&m_HostsAltStack, nullptr);
    }
    if (m_HandlerStack != nullptr) munmap(m_HandlerStack, m_HandlerStackSize);
}

void StackOverflowGuard::rearm() {
    if (!m_Installed || !g_Guarded.overflowed) return;
    *m_Api.R_CStackLimit = g_Guarded.rsStackLimit;
    g_Guarded.overflowed = false;
}

}  // namespace r4vorpa
