// A failure that ends the host, with the exit status it ends with.
#ifndef VORPA_SIM_HOST_ERROR_H
#define VORPA_SIM_HOST_ERROR_H

#include <stdexcept>
#include <string>

namespace vorpahost {

enum ExitStatus : int {
    kExitOk = 0,
    kExitErrorsRaised = 1,
    kExitUsage = 2,
    kExitSetupFailed = 3,
};

class HostError : public std::runtime_error {
  public:
    HostError(ExitStatus status, const std::string& message)
        : std::runtime_error(message), m_Status(status) {}
    ExitStatus status() const { return m_Status; }

  private:
    ExitStatus m_Status;
};

}  // namespace vorpahost

#endif
