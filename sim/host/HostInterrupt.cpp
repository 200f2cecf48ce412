/*
 * Passes interrupts from SIGINT or a timer thread to the engine through requestInterrupt, which
 * also notes when the first one became pending. That time doubles as the pending flag: onCtrlC
 * reads it to tell a first Ctrl-C from a second, and finish reads and resets it.
 */
#include "HostInterrupt.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vorpahost {
namespace {

// Touched by the signal handler: lock-free atomics only.
std::atomic<void (*)()> g_Request{nullptr};
std::atomic<std::int64_t> g_PendingSinceNs{0};
struct sigaction g_HostsSigint {};

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void requestInterrupt() {
    std::int64_t none = 0;
    // Succeeds only while the time is 0, so a later request does not move the start of the
    // measured delay.
    g_PendingSinceNs.compare_exchange_strong(none, monotonicNs());
    if (void (*request)() = g_Request.load()) request();
}

void onCtrlC(int) {
    if (g_PendingSinceNs.load() != 0) {
        // Still pending: whatever runs does not look. Ctrl-C then does what it did before.
        sigaction(SIGINT, &g_HostsSigint, nullptr);
        // SIGINT is blocked while its handler runs, so this one is delivered after the return,
        // under the disposition just restored.
        raise(SIGINT);
        return;
    }
    requestInterrupt();
}

}  // namespace

InterruptOnCtrlC::InterruptOnCtrlC(const EngineApi& api) {
    // Stored before the handler is installed, so that an early Ctrl-C already finds the function.
    g_Request.store(api.VorpaSimInterruptRequest);
    struct sigaction action {};
    action.sa_handler = onCtrlC;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_HostsSigint);
}

InterruptOnCtrlC::~InterruptOnCtrlC() { sigaction(SIGINT, &g_HostsSigint, nullptr); }

InterruptibleCall::InterruptibleCall(const EngineApi& api,
                                     std::optional<double> interruptAfterSeconds)
    : m_Api(api) {
    g_Request.store(api.VorpaSimInterruptRequest);
    if (!interruptAfterSeconds) return;
    const auto delay = std::chrono::duration<double>(*interruptAfterSeconds);
    m_Timer = std::thread([this, delay] {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // False only when the delay ran out with m_Done still unset; a finish that comes first
        // ends the wait without an interrupt.
        if (!m_Finished.wait_for(lock, delay, [this] { return m_Done; })) requestInterrupt();
    });
}

InterruptibleCall::~InterruptibleCall() { finish(); }

std::optional<double> InterruptibleCall::finish() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
    }
    m_Finished.notify_all();
    // Joined before the reset below, or a late timer could leave an interrupt pending for the next
    // call.
    if (m_Timer.joinable()) m_Timer.join();
    const std::int64_t since = g_PendingSinceNs.exchange(0);
    m_Api.VorpaSimInterruptClear();
    if (since == 0) return std::nullopt;
    return static_cast<double>(monotonicNs() - since) / 1e9;
}

}  // namespace vorpahost
