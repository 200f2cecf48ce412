/*
 * Finds R's home by trying the cheap sources first and starting an R child process only as the
 * last resort. The child's answer comes back over a pipe, and a failure there becomes an empty
 * optional, which findRHome turns into its one error.
 */
#include "RHome.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "HostError.h"

extern char** environ;

namespace vorpahost {
namespace {

// Runs `R RHOME` without a shell and returns its first line of output.
std::optional<std::string> askR() {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child, except for the copy that dup2 puts on its
    // standard output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char program[] = "R";
    char command[] = "RHOME";
    char* arguments[] = {program, command, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or read would never see end of file.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Waiting only after the pipe is drained avoids a child stuck on a full pipe; the wait also
    // reaps it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // Without a newline, find gives npos and the whole output stays.
    output = output.substr(0, output.find('\n'));
    if (output.empty()) return std::nullopt;
    return output;
}

}  // namespace

std::string findRHome(const std::optional<std::string>& given) {
    if (given) return *given;
    // An R_HOME that is set but empty counts as unset.
    if (const char* fromEnvironment = std::getenv("R_HOME"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    if (auto fromR = askR()) return *fromR;
    throw HostError(kExitSetupFailed,
                    "cannot find the R home: R_HOME is not set and `R RHOME` gave no answer "
                    "(pass --r-home DIR)");
}

}  // namespace vorpahost
