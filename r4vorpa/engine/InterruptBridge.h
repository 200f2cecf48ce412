// The host's interrupt, made R's for the length of one call into R. R looks for a pending
// interrupt at its regular checks (every so many evaluation steps, and while it sleeps or
// waits); there it now also asks the host, and the host's callback can mark R's interrupt
// pending at once. R then stops the running script as it stops on Ctrl-C at its own prompt.
#pragma once

#include "common/NonCopyable.h"

namespace r4vorpa {

class HostLink;
class RApi;

class InterruptBridge : Common::NonCopyable {
  public:
    // What the host's interrupt does to code during which R holds interrupts back (a
    // finalizer, for one): R acts on it once that code is done, or it ends that code too.
    // Ending it is only for calls where R catches the jump close by and nothing of the
    // model's waits on the code's end, as R's exit finalizers: one that never ends would
    // otherwise keep the model from stopping R until the host itself is ended. Only R's own
    // holding back is ended, not a data call's (which marks it as its own).
    enum class HeldBack { Waits, Ends };

    // Without a host, or on an R without the hooks, nothing is connected.
    InterruptBridge(const RApi& api, HostLink* host, HeldBack heldBack = HeldBack::Waits);
    ~InterruptBridge();

    // True once the host's interrupt has reached R during this call.
    bool interrupted() const;
    // True when it has reached R and R has not acted on it yet. R looks at its regular checks;
    // a wait for a command, which the interrupt ends, is followed by none, and R would go on
    // with what the ended command left it (a cut output, a failed status).
    bool leftUnseen() const;
    // True when the host's interrupt was already pending as the call began (it came while R
    // started, or between two calls): it then counts as this call's, reached R at once.
    bool pendingAtStart();

    // While one lives, the model's call makes several calls into R (the stop runs the exit
    // finalizers, then closes sinks and devices): an interrupt that one of them got, and that
    // the host still has pending, is not delivered to the next ones again.
    class OneModelCall : Common::NonCopyable {
      public:
        OneModelCall();
        ~OneModelCall();
    };

  private:
    const RApi& m_Api;
    HostLink* m_Host;
    void (*m_RsPolledEvents)() = nullptr;
    int m_RsWaitUsec = 0;
    int m_RsInterruptsSuspended = 0;
    bool m_Connected = false;
};

}  // namespace r4vorpa
