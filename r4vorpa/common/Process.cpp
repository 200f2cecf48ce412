/*
 * Starts a program as a detached child through posix_spawn. The caller's description is first
 * copied into strings of our own: the arguments, then the environment with its entries applied in
 * order. Arrays of pointers into those strings go to the spawn call, along with a list of
 * descriptors the child has to close. Each failure found here ends in a std::runtime_error.
 */
#include "common/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/EnvMap.h"

namespace Common {

namespace {

// Sole owner of a posix_spawn_file_actions_t.
class SpawnFileActions {
  public:
    SpawnFileActions() {
        // The posix_spawn family returns its error number, which is why fail() takes it as a
        // parameter. If this throws, the destructor does not run, so an object that was not
        // initialised is never destroyed.
        const int error = posix_spawn_file_actions_init(&m_Actions);
        if (error != 0) fail("posix_spawn_file_actions_init: ", error);
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_Actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // The child keeps only standard input, output and error.
    void closeInheritedDescriptors() {
        for (int fd = getdtablesize() - 1; fd >= 3; --fd) {
            // Only a descriptor open at this moment gets a close action; F_GETFD gives -1 for the
            // unused numbers in the range.
            if (fcntl(fd, F_GETFD) == -1) continue;
            const int error = posix_spawn_file_actions_addclose(&m_Actions, fd);
            if (error != 0) fail("posix_spawn_file_actions_addclose: ", error);
        }
    }

    const posix_spawn_file_actions_t* get() const { return &m_Actions; }

    [[noreturn]] static void fail(const char* what, int error) {
        throw std::runtime_error(std::string(what) + std::strerror(error));
    }

  private:
    posix_spawn_file_actions_t m_Actions;
};

// The pointers lead into the given strings, which must outlive the result and stay unchanged while
// it is used. Two strings give three pointers, the last one null; an empty string gives a pointer
// to its terminator.
std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> collectArguments(IProcessStartInfo& info) {
    const size_t count = info.argumentCount();
    if (count == 0) throw std::runtime_error("createProcess: no program path (argument 0) given");
    std::vector<std::string> arguments;
    arguments.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char* argument = info.argument(i);
        if (argument == nullptr)
            throw std::runtime_error("createProcess: argument " + std::to_string(i) + " is null");
        arguments.emplace_back(argument);
    }
    return arguments;
}

std::vector<std::string> buildEnvironment(IProcessStartInfo& info) {
    EnvMap environment(info.inheritEnvironment());
    const size_t count = info.environmentCount();
    for (size_t j = 0; j < count; ++j) {
        const char* name = info.environmentName(j);
        const char* value = info.environmentValue(j);
        // Only std::invalid_argument is reworded, to name the entry by its index from 0; other
        // exceptions pass through as they are.
        try {
            switch (info.environmentMode(j)) {
                case ProcessFactory::Prepend:
                    environment.prepend(name, value);
                    break;
                case ProcessFactory::Append:
                    environment.append(name, value);
                    break;
                default:
                    environment.set(name, value);
                    break;
            }
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error("createProcess: environment entry " + std::to_string(j) +
                                     ": " + e.what());
        }
    }
    std::vector<std::string> flattened;
    environment.asEnvVarVector(flattened);
    return flattened;
}

}  // namespace

void ProcessFactory::createProcess(IProcessStartInfo* info) {
    if (info == nullptr) throw std::runtime_error("createProcess: no process description given");

    // Both steps that read the description come before the change to SIGCHLD, so one that is
    // rejected leaves the process's signal handling as it was.
    std::vector<std::string> arguments = collectArguments(*info);
    std::vector<std::string> environment = buildEnvironment(*info);
    std::vector<char*> argv = nullTerminated(arguments);
    std::vector<char*> envp = nullTerminated(environment);

    // The child is detached: with SIGCHLD ignored the system reaps it, so it never lingers as a
    // zombie of a caller that does not wait.
    signal(SIGCHLD, SIG_IGN);

    SpawnFileActions actions;
    actions.closeInheritedDescriptors();

    pid_t child = 0;
    // argv[0] exists because collectArguments refuses an empty list; it serves both as the path
    // and as the child's argument 0.
    const int error =
        posix_spawn(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(error));
}

}  // namespace Common
