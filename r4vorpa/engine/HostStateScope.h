// The working directory, the locale, the file creation mask, the environment variables, the
// profiling timer and the handlers of some signals are the process's, shared by the host and
// R. A script may change them (setwd(), Sys.setlocale(), Sys.umask(), Sys.setenv(), Rprof(), a
// fork of parallel's); the host must not see that: after every call into R the host has its
// own back, and R gets its own again when the next call begins. A SIGPIPE the host ignores is
// handled as ignored during a call, so that the commands a script starts do not inherit it.
#pragma once

#include <signal.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "common/NonCopyable.h"
#include "engine/EnvironmentChanges.h"

namespace r4vorpa {

class HostStateScope : Common::NonCopyable {
  public:
    // Keeps the host's directory, locale, mask and environment, and switches to R's as the
    // last call left them.
    HostStateScope();
    // Keeps R's directory, locale, mask and environment for the next call and gives the host
    // its own back.
    // A scope made while another lives (a call from inside a running script) does neither.
    ~HostStateScope();

    // The host's character type (LC_CTYPE) while a call into R runs, else empty: a text R
    // makes is in R's locale, but may hold text that came from the host's.
    static const std::string& hostsCharacterType();

    // How many signals' handlers go with the call (listed where they are switched).
    static constexpr std::size_t switchedSignals = 2;

  private:
    int m_HostDirectory = -1;
    std::string m_HostLocale;
    std::string m_HostCharacterType;
    mode_t m_HostMask = 0;
    // Empty where it could not be read: R's changes then neither go in nor come out.
    std::shared_ptr<const EnvironmentChanges::Variables> m_HostEnvironment;
    itimerval m_HostProfilingTimer{};
    struct sigaction m_HostActions[switchedSignals] {};
    // Set where the host ignores SIGPIPE: the call handles it as ignored instead.
    bool m_PipeSwitched = false;
    struct sigaction m_HostPipeAction {};
};

}  // namespace r4vorpa
