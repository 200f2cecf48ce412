#include "engine/InterruptBridge.h"

#include <csignal>

#include "engine/HostLink.h"
#include "engine/RApi.h"

namespace r4vorpa {

namespace {
// How often R, sleeping or waiting on input, wakes up to look for an interrupt.
constexpr int pollIntervalUsec = 50000;

// Read from R's polling and from the host's callback, which may come from a signal handler
// or another thread: plain flags, as R's own interrupt handler uses.
struct Connection {
    HostLink* host = nullptr;
    volatile int* rInterruptPending = nullptr;
    void (*rsPolledEvents)() = nullptr;
    volatile std::sig_atomic_t interrupted = 0;
    // The host's interrupt stays pending until the host has dealt with it; R gets it once,
    // so that a script may turn it into an error of its own (tryCatch(interrupt = )).
    volatile std::sig_atomic_t pendingSeen = 0;
};
Connection g_Connection;

void markInterrupted() {
    g_Connection.interrupted = 1;
    if (g_Connection.rInterruptPending != nullptr) *g_Connection.rInterruptPending = 1;
}

void pollHost() {
    if (g_Connection.rsPolledEvents != nullptr) g_Connection.rsPolledEvents();
    if (g_Connection.host == nullptr) return;
    const bool pending = g_Connection.host->interruptPending();
    if (pending && g_Connection.pendingSeen == 0) markInterrupted();
    g_Connection.pendingSeen = pending ? 1 : 0;
}

int onHostInterrupt(int) {
    g_Connection.pendingSeen = 1;
    markInterrupted();
    return 1;
}
}  // namespace

InterruptBridge::InterruptBridge(const RApi& api, HostLink* host) : m_Api(api), m_Host(host) {
    if (host == nullptr || api.R_PolledEvents == nullptr || api.R_interrupts_pending == nullptr)
        return;
    // A call made from inside a running script leaves the bridge to the call that runs it:
    // chained to itself, R's polling would recurse until the stack ran out.
    if (g_Connection.host != nullptr) return;
    m_Connected = true;
    m_RsPolledEvents = *api.R_PolledEvents;
    g_Connection.host = host;
    g_Connection.rInterruptPending = api.R_interrupts_pending;
    g_Connection.rsPolledEvents = m_RsPolledEvents;
    g_Connection.interrupted = 0;
    g_Connection.pendingSeen = 0;
    *api.R_PolledEvents = pollHost;
    if (api.R_wait_usec != nullptr) {
        m_RsWaitUsec = *api.R_wait_usec;
        if (m_RsWaitUsec <= 0 || m_RsWaitUsec > pollIntervalUsec)
            *api.R_wait_usec = pollIntervalUsec;
    }
    host->installInterruptCallback(onHostInterrupt);
}

InterruptBridge::~InterruptBridge() {
    if (!m_Connected) return;
    m_Host->installInterruptCallback(nullptr);
    // An interrupt R has not acted on (it came while R held interrupts back) belongs to this
    // call; the next script must not start out interrupted.
    *m_Api.R_interrupts_pending = 0;
    *m_Api.R_PolledEvents = m_RsPolledEvents;
    if (m_Api.R_wait_usec != nullptr) *m_Api.R_wait_usec = m_RsWaitUsec;
    g_Connection.host = nullptr;
    g_Connection.rInterruptPending = nullptr;
    g_Connection.rsPolledEvents = nullptr;
}

bool InterruptBridge::interrupted() const { return g_Connection.interrupted != 0; }

}  // namespace r4vorpa
