// R acts on an interrupt (Ctrl-C, a host's stop button) when a garbage collection ends, and
// any allocation may start one. In a data call that would be a jump out of the middle of the
// package's C++ code, past the destructors that give back its engine handles and buffers.
// While an InterruptsHeld lives R acts on none: an interrupt that comes meanwhile stays
// pending, and R acts on it at its first check after the call has returned, so that the
// call either completes or never began.
#ifndef VORPA4R_INTERRUPTSHELD_H
#define VORPA4R_INTERRUPTSHELD_H

#include <Rinternals.h>
// Declares R_interrupts_suspended, R's own flag for code that must not be interrupted.
#include <R_ext/GraphicsEngine.h>

namespace R {

class InterruptsHeld {
  public:
    InterruptsHeld() : m_WereSuspended(R_interrupts_suspended) { R_interrupts_suspended = TRUE; }
    // Leaves a pending interrupt pending: acting on it here would be the jump this avoids.
    ~InterruptsHeld() { R_interrupts_suspended = m_WereSuspended; }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

  private:
    Rboolean m_WereSuspended;
};

}  // namespace R

#endif
