// The working directory and the locale are the process's, shared by the host and R. A script
// may change both (setwd(), Sys.setlocale()); the host must not see that: after every call
// into R the host has its own back, and R gets its own again when the next call begins.
#pragma once

#include <string>

#include "common/NonCopyable.h"

namespace r4vorpa {

class HostStateScope : Common::NonCopyable {
  public:
    // Keeps the host's directory and locale, and switches to R's as the last call left them.
    HostStateScope();
    // Keeps R's directory and locale for the next call and gives the host its own back.
    ~HostStateScope();

  private:
    int m_HostDirectory = -1;
    std::string m_HostLocale;
};

}  // namespace r4vorpa
