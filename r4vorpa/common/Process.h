#pragma once

#include <cstddef>

namespace Common {

// What to start: supplied by the caller of ProcessFactory::createProcess.
class IProcessStartInfo {
  public:
    // Argument 0 is the program's path, used as is (no PATH search); at least one is needed.
    virtual size_t argumentCount() = 0;
    virtual const char* argument(size_t i) = 0;
    // Whether the child starts from this process's environment or from an empty one.
    virtual bool inheritEnvironment() = 0;
    virtual size_t environmentCount() = 0;
    virtual const char* environmentName(size_t j) = 0;
    virtual const char* environmentValue(size_t j) = 0;
    // 0 prepend, 2 append, any other value set; applied in order, so later entries see the
    // effect of earlier ones on the same variable.
    virtual int environmentMode(size_t j) = 0;

  protected:
    ~IProcessStartInfo() = default;
};

class ProcessFactory {
  public:
    enum EnvironmentMode { Prepend = 0, Set = 1, Append = 2 };

    // Starts the described program detached: SIGCHLD is set to ignored for the whole calling
    // process (and left so), so children are reaped by the system and cannot be waited for.
    // The child inherits only descriptors 0, 1 and 2. Throws std::runtime_error when the
    // description is unusable or the spawn fails ("posix_spawn: " + the system's text).
    static void createProcess(IProcessStartInfo* info);
};

}  // namespace Common
