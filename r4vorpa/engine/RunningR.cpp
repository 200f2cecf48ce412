/*
 * Collects the loaded libraries whose path ends in the libR tail and returns the home of the first
 * one that is a different file from the caller's and whose R has started.
 */
#include "engine/RunningR.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <vector>

namespace r4vorpa {

namespace {
const std::string libraryTail = "/lib/libR.so";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool sameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    // Device and inode match one library reached through two paths, such as a symlink; if either
    // cannot be read, only equal spelling counts.
    if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return first == second;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the library, already loaded, has started R: its global environment exists.
bool hasStartedR(const std::string& path) {
    // RTLD_NOLOAD only finds a library already loaded, so the probe never loads one.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    const auto* globalEnv = static_cast<void* const*>(dlsym(handle, "R_GlobalEnv"));
    const bool started = globalEnv != nullptr && *globalEnv != nullptr;
    dlclose(handle);
    return started;
}

int collectRLibraries(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name != nullptr && endsWith(info->dlpi_name, libraryTail))
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    return 0;
}
}  // namespace

std::string otherRunningRHome(const std::string& libraryPath) {
    std::vector<std::string> loaded;
    dl_iterate_phdr(collectRLibraries, &loaded);
    for (const std::string& path : loaded) {
        if (sameFile(path, libraryPath) || !hasStartedR(path)) continue;
        // For example, /opt/R/lib/libR.so gives /opt/R.
        return path.substr(0, path.size() - libraryTail.size());
    }
    return std::string();
}

}  // namespace r4vorpa
