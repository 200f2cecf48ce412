// The processes a script started, for the host's interrupt to reach them. Run from a
// terminal, R and the commands it starts (system(), system2(), a pipe) are one foreground
// job, and Ctrl-C reaches them all: the command ends, and R's wait for it with it. The host's
// interrupt reaches only R, which does not look for it while it waits for a child process
// (the C library's system() even ignores SIGINT meanwhile), so a script waiting for a command
// that never ends could not be stopped. This passes the interrupt on to those commands as a
// terminal would, and to nothing else: only processes that R's thread started during the
// call, with whatever they started in turn, and only while they stay in the host's process
// group (one that left it would not get a terminal's Ctrl-C either). Processes that the host
// had started from the same thread before the call are left alone; one that the engine starts
// on R's thread during a data call is reached, as a terminal's Ctrl-C would reach it too. A
// command started in an earlier call, and waited for in this one, is not.
#pragma once

#include <sys/types.h>

namespace r4vorpa {

class ScriptChildren {
  public:
    // On R's thread, as a call into R begins: notes the children the thread already has.
    void begin();
    // Sends SIGINT to the processes described above. Safe in a signal handler and on any
    // thread; does nothing in a forked copy of the process, or where the system does not list
    // a thread's children.
    void interrupt() const;

  private:
    static constexpr int capacity = 256;
    pid_t m_Process = 0;
    pid_t m_Thread = 0;
    pid_t m_Before[capacity] = {};
    int m_BeforeCount = 0;
    bool m_Known = false;  // the children before the call were all read
};

}  // namespace r4vorpa
