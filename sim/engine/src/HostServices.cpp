// The engine's link to the host around a running model: the host's interrupt, which code
// the model calls (such as a plug-in running R) polls or is called back on, and the host's
// message window. Kept apart from the engine's project state: an interrupt may be requested
// from a signal handler or another thread, so only lock-free atomics are touched there.
#include <atomic>

#include "vorpa3.h"

namespace {
std::atomic<int> g_InterruptPending{0};
std::atomic<int (*)(int)> g_InterruptCallback{nullptr};
std::atomic<VorpaSimMessageHandler> g_MessageHandler{nullptr};
}  // namespace

extern "C" {

int VorpaInterruptCallbackInstall(int (*callback)(int)) {
    g_InterruptCallback.store(callback);
    return 1;
}

int VorpaInterruptPending(void) { return g_InterruptPending.load(); }

int VorpaAPIPassMessageW(int severity, const wchar_t* message) {
    const VorpaSimMessageHandler handler = g_MessageHandler.load();
    if (handler != nullptr) handler(severity, message != nullptr ? message : L"");
    return 1;
}

void VorpaSimInterruptRequest(void) {
    g_InterruptPending.store(1);
    if (int (*callback)(int) = g_InterruptCallback.load()) callback(1);
}

void VorpaSimInterruptClear(void) { g_InterruptPending.store(0); }

void VorpaSimMessageHandlerInstall(VorpaSimMessageHandler handler) {
    g_MessageHandler.store(handler);
}

}  // extern "C"
