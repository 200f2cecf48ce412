// What the embedded R needs from the host that runs it: the host's interrupt, and its message
// window. The engine knows the host only through this interface; none of it may throw.
#pragma once

#include <string>

namespace r4vorpa {

class HostLink {
  public:
    virtual ~HostLink() = default;

    // True while the host wants the running work stopped (the modeller pressed stop, or the
    // host's own interrupt signal arrived).
    virtual bool interruptPending() noexcept = 0;
    // Asks the host to call `onInterrupt` as soon as an interrupt becomes pending, possibly
    // from a signal handler or another thread; null withdraws it. False when the host
    // cannot do that (polling interruptPending() is then the only way).
    virtual bool installInterruptCallback(int (*onInterrupt)(int)) noexcept = 0;
    // Passes one line of R's console output to the host's message window; `stream` is 0 for
    // R's output and 1 for its messages, warnings and errors. False when the host has no
    // message window, and the line is then the caller's to show.
    virtual bool passMessage(int stream, const std::wstring& line) noexcept = 0;
};

}  // namespace r4vorpa
