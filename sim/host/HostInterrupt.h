// The host's interrupt: Ctrl-C (SIGINT) and --interrupt-after make an interrupt pending in the
// engine, where the plug-in finds it, as a modeller's stop button would. A second Ctrl-C
// while one is still pending ends the host, for work that never looks for interrupts.
#ifndef VORPA_SIM_HOST_INTERRUPT_H
#define VORPA_SIM_HOST_INTERRUPT_H

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "EngineApi.h"

namespace vorpahost {

// Ctrl-C makes an interrupt pending while this lives; the host's SIGINT disposition is put
// back afterwards.
class InterruptOnCtrlC {
  public:
    explicit InterruptOnCtrlC(const EngineApi& api);
    ~InterruptOnCtrlC();
    InterruptOnCtrlC(const InterruptOnCtrlC&) = delete;
    InterruptOnCtrlC& operator=(const InterruptOnCtrlC&) = delete;
};

// One call into the plug-in: makes an interrupt pending after the given time, if the call
// lasts that long. Afterwards the interrupt, whoever made it pending, is cleared.
class InterruptibleCall {
  public:
    InterruptibleCall(const EngineApi& api, std::optional<double> interruptAfterSeconds);
    ~InterruptibleCall();
    InterruptibleCall(const InterruptibleCall&) = delete;
    InterruptibleCall& operator=(const InterruptibleCall&) = delete;

    // Ends the call: the seconds from the moment an interrupt became pending until now, or
    // nothing when none did.
    std::optional<double> finish();

  private:
    const EngineApi& m_Api;
    std::mutex m_Mutex;
    std::condition_variable m_Finished;
    bool m_Done = false;
    std::thread m_Timer;
};

}  // namespace vorpahost

#endif
