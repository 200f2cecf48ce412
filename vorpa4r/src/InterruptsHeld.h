// R acts on an interrupt (Ctrl-C, a host's stop button) when a garbage collection ends, and
// any allocation may start one. In a data call that would be a jump out of the middle of the
// package's C++ code, past the destructors that give back its engine handles and buffers.
// While an InterruptsHeld lives R acts on none: an interrupt that comes meanwhile stays
// pending, and the entry point acts on it as the call returns (EntryPoints.cpp), so that
// the call either completes or never began.
#ifndef VORPA4R_INTERRUPTSHELD_H
#define VORPA4R_INTERRUPTSHELD_H

#include <Rinternals.h>
// Declares R_interrupts_suspended, R's own flag for code that must not be interrupted.
#include <R_ext/GraphicsEngine.h>

namespace R {

class InterruptsHeld {
  public:
    // R's flag holds 1 where R holds interrupts back itself. A host that must end an endless
    // exit finalizer may end R's own holding back, never one with another value: a data call
    // marks its own with this one, which R's checks read as held all the same.
    static constexpr int HeldByDataCall = 2;

    InterruptsHeld() : m_WereSuspended(flag()) { flag() = HeldByDataCall; }
    // Leaves a pending interrupt pending: acting on it here would be the jump this avoids.
    ~InterruptsHeld() { flag() = m_WereSuspended; }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

    // R's flag as the int it is: an Rboolean cannot hold the data call's mark.
    static volatile int& flag() {
        static_assert(sizeof(Rboolean) == sizeof(int), "R's flag is an int");
        return *reinterpret_cast<volatile int*>(&R_interrupts_suspended);
    }

  private:
    int m_WereSuspended;
};

}  // namespace R

#endif
