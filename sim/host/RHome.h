// Where R is installed, for R_initialize.
#ifndef VORPA_SIM_HOST_R_HOME_H
#define VORPA_SIM_HOST_R_HOME_H

#include <optional>
#include <string>

namespace vorpahost {

// The given directory, else $R_HOME, else what `R RHOME` prints. Throws HostError when
// none of them yields a directory.
std::string findRHome(const std::optional<std::string>& given);

}  // namespace vorpahost

#endif
