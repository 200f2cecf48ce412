#include "engine/InterruptBridge.h"

#include <atomic>

#include "engine/HostLink.h"
#include "engine/RApi.h"
#include "engine/ScriptChildren.h"

namespace r4vorpa {

namespace {
// How often R, sleeping or waiting on input, wakes up to look for an interrupt.
constexpr int pollIntervalUsec = 50000;

// Read from R's polling and from the host's callback, which may come from a signal handler
// or another thread at any moment: lock-free atomics only. A host may make its interrupt
// pending and call back a moment later, while R polls in between; both roads lead to one
// delivery, or a script that caught the first would be stopped again in its own handler.
struct Connection {
    std::atomic<HostLink*> host{nullptr};
    std::atomic<volatile int*> rInterruptPending{nullptr};
    // Set only where the interrupt also ends code that R holds interrupts back for.
    std::atomic<volatile int*> rInterruptsSuspended{nullptr};
    void (*rsPolledEvents)() = nullptr;  // R's thread only
    std::atomic<int> interrupted{0};
    // The host's interrupt stays pending until the host has dealt with it; R gets it once,
    // so that a script may turn it into an error of its own (tryCatch(interrupt = )). Armed
    // again only once R's polling has seen the host's interrupt go away.
    std::atomic<int> armed{0};
    bool pendingSeen = false;   // R's thread only
    bool oneModelCall = false;  // R's thread only: see InterruptBridge::OneModelCall
    // Callbacks running on another thread right now: the bridge waits for them before it
    // leaves R, so that none marks R's interrupt after the call has ended.
    std::atomic<int> callbacksInFlight{0};
    // Noted before the call arms the interrupt, read only by whoever delivers it.
    ScriptChildren children;
};
Connection g_Connection;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<HostLink*>::is_always_lock_free,
              "touched from signal handlers");

void deliverOnce() {
    if (g_Connection.armed.exchange(0) == 0) return;
    g_Connection.interrupted.store(1);
    if (volatile int* pending = g_Connection.rInterruptPending.load()) *pending = 1;
    // R may be waiting for a command the script started, and would look only once it ends.
    g_Connection.children.interrupt();
    // R looks at neither its pending interrupt nor the host while interrupts are held back.
    // Only R's own holding back (1) is ended: code that marks its hold otherwise, such as a
    // data call that must complete or never begin, keeps it, and R acts once it is done.
    if (volatile int* suspended = g_Connection.rInterruptsSuspended.load()) {
        int heldByR = 1;
        __atomic_compare_exchange_n(const_cast<int*>(suspended), &heldByR, 0, false,
                                    __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
}

void pollHost() {
    if (g_Connection.rsPolledEvents != nullptr) g_Connection.rsPolledEvents();
    HostLink* host = g_Connection.host.load();
    if (host == nullptr) return;
    const bool pending = host->interruptPending();
    if (pending) {
        deliverOnce();
    } else if (g_Connection.pendingSeen) {
        g_Connection.armed.store(1);
    }
    g_Connection.pendingSeen = pending;
}

int onHostInterrupt(int) {
    g_Connection.callbacksInFlight.fetch_add(1);
    deliverOnce();
    g_Connection.callbacksInFlight.fetch_sub(1);
    return 1;
}
}  // namespace

InterruptBridge::InterruptBridge(const RApi& api, HostLink* host, HeldBack heldBack)
    : m_Api(api), m_Host(host) {
    if (host == nullptr || api.R_PolledEvents == nullptr || api.R_interrupts_pending == nullptr)
        return;
    // A call made from inside a running script leaves the bridge to the call that runs it:
    // chained to itself, R's polling would recurse until the stack ran out.
    if (g_Connection.host.load() != nullptr) return;
    m_Connected = true;
    m_RsPolledEvents = *api.R_PolledEvents;
    g_Connection.rsPolledEvents = m_RsPolledEvents;
    // An interrupt that an earlier call into R of the same call from the model got already
    // is not this call's.
    const bool alreadyDelivered = g_Connection.oneModelCall &&
                                  g_Connection.interrupted.load() != 0 && host->interruptPending();
    g_Connection.interrupted.store(0);
    g_Connection.pendingSeen = alreadyDelivered;
    g_Connection.rInterruptPending.store(api.R_interrupts_pending);
    if (heldBack == HeldBack::Ends && api.R_interrupts_suspended != nullptr) {
        m_RsInterruptsSuspended = *api.R_interrupts_suspended;
        g_Connection.rInterruptsSuspended.store(api.R_interrupts_suspended);
    }
    g_Connection.children.begin();
    g_Connection.armed.store(alreadyDelivered ? 0 : 1);
    g_Connection.host.store(host);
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
    g_Connection.armed.store(0);
    // A callback that started before the line above may still be about to mark R's
    // interrupt; it takes a few instructions and never waits, so waiting for it is short.
    while (g_Connection.callbacksInFlight.load() != 0) {
    }
    // An interrupt R has not acted on (it came while R held interrupts back) belongs to this
    // call; the next script must not start out interrupted.
    *m_Api.R_interrupts_pending = 0;
    // Code whose holding back the interrupt ended never got to put it back.
    if (g_Connection.rInterruptsSuspended.exchange(nullptr) != nullptr)
        *m_Api.R_interrupts_suspended = m_RsInterruptsSuspended;
    *m_Api.R_PolledEvents = m_RsPolledEvents;
    if (m_Api.R_wait_usec != nullptr) *m_Api.R_wait_usec = m_RsWaitUsec;
    g_Connection.host.store(nullptr);
    g_Connection.rInterruptPending.store(nullptr);
    g_Connection.rsPolledEvents = nullptr;
}

bool InterruptBridge::interrupted() const { return g_Connection.interrupted.load() != 0; }

bool InterruptBridge::leftUnseen() const {
    return m_Connected && interrupted() && *m_Api.R_interrupts_pending != 0;
}

bool InterruptBridge::pendingAtStart() {
    if (!m_Connected || g_Connection.pendingSeen || !m_Host->interruptPending()) return false;
    g_Connection.pendingSeen = true;
    deliverOnce();
    return interrupted();
}

InterruptBridge::OneModelCall::OneModelCall() {
    g_Connection.interrupted.store(0);
    g_Connection.oneModelCall = true;
}

InterruptBridge::OneModelCall::~OneModelCall() { g_Connection.oneModelCall = false; }

}  // namespace r4vorpa
