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
// Below the handler's stack, a page nothing may touch: running off its end then faults
// instead of writing over whatever lies below.
constexpr std::size_t handlerGuardSize = 64 * 1024;
// The part of the handler's stack that R code may use before R's stack check stops it; the
// rest is for R's error handling, which then runs with no room raised for it.
constexpr double handlerShareForR = 0.9;
// Beyond its end a stack has a guard gap; R counts anything up to 16 MB past it as overflow.
constexpr std::uintptr_t beyondStackEnd = 16 * 1024 * 1024;
constexpr std::uintptr_t checkDisabled = static_cast<std::uintptr_t>(-1);

// Read by the signal handler: set before the handler is installed, cleared after it is gone.
struct Guarded {
    const RApi* api = nullptr;
    pid_t thread = 0;
    StackBounds stack;
    std::uintptr_t rsStackStart = 0;
    std::uintptr_t rsStackLimit = checkDisabled;
    StackBounds handlerStack;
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
    if (api->R_CStackStart != nullptr && api->R_OldCStackLimit != nullptr) {
        // R's error handling runs R code here (calling handlers, the error option), on the
        // handler's stack: R's stack check measures that stack, so that R code recursing here
        // is R's C stack error rather than a fault on the handler's stack, which ends the
        // process. Every jump of R's back to where it evaluates puts its stack limit back to
        // its old one, here "off": R is then on the thread's stack again, where this start
        // is wrong, until rearm() puts both back.
        *api->R_OldCStackLimit = checkDisabled;
        *api->R_CStackStart = g_Guarded.handlerStack.high;
        *api->R_CStackLimit = static_cast<std::uintptr_t>(
            handlerShareForR *
            static_cast<double>(g_Guarded.handlerStack.high - g_Guarded.handlerStack.low));
    } else {
        *api->R_CStackLimit = checkDisabled;
    }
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
    void* mapped = mmap(nullptr, handlerGuardSize + handlerStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return;
    m_HandlerStack = mapped;
    m_HandlerStackSize = handlerGuardSize + handlerStackSize;
    if (mprotect(mapped, handlerGuardSize, PROT_NONE) != 0) return;
    void* handlerStack = static_cast<char*>(mapped) + handlerGuardSize;
    stack_t ownStack{};
    ownStack.ss_sp = handlerStack;
    ownStack.ss_size = handlerStackSize;
    if (sigaltstack(&ownStack, &m_HostsAltStack) != 0) return;

    g_Guarded.api = &api;
    g_Guarded.thread = gettid();
    g_Guarded.stack = bounds;
    g_Guarded.rsStackStart = api.R_CStackStart != nullptr ? *api.R_CStackStart : 0;
    g_Guarded.rsStackLimit = *api.R_CStackLimit;
    g_Guarded.handlerStack.low = reinterpret_cast<std::uintptr_t>(handlerStack);
    g_Guarded.handlerStack.high = g_Guarded.handlerStack.low + handlerStackSize;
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
    if (m_Api.R_CStackStart != nullptr) *m_Api.R_CStackStart = g_Guarded.rsStackStart;
    *m_Api.R_CStackLimit = g_Guarded.rsStackLimit;
    g_Guarded.overflowed = false;
}

}  // namespace r4vorpa
