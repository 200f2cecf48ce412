// The host's command line.
#ifndef VORPA_SIM_HOST_OPTIONS_H
#define VORPA_SIM_HOST_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace vorpahost {

struct HostOptions {
    bool help = false;
    std::string project;
    std::optional<std::string> engine;  // default: libvorpa3.so beside the host
    std::optional<std::string> plugin;  // default: libr4vorpa.so beside the host
    std::optional<std::string> rHome;   // default: $R_HOME, else `R RHOME`
    std::vector<std::string> displays;
    std::optional<std::string> save;
    // Seconds into each R_executeScript call after which the host makes an interrupt pending.
    std::optional<double> interruptAfter;
    std::optional<std::string> messageLog;
    std::vector<std::string> scripts;
    // Indices into scripts before which the model stops R and starts it again.
    std::vector<size_t> restartsBefore;
};

// Throws HostError(kExitUsage) for a command line it cannot use.
HostOptions parseHostOptions(int argc, const char* const* argv);
std::string hostUsage();

}  // namespace vorpahost

#endif
