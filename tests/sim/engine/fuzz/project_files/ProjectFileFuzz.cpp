// Fuzz target for project files: any input either fails to open with a message, or opens;
// an opened project saves to a file that opens again and saves to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "vorpa3.h"

namespace {

std::string scratch(const char* name) {
    static const std::string directory = [] {
        // Saves flush to disk; on a memory file system that costs nothing, and the fuzzer
        // runs many times as many inputs.
        char memory[] = "/dev/shm/vorpa-fuzz-XXXXXX";
        char pattern[] = "/tmp/vorpa-fuzz-XXXXXX";
        const char* made = mkdtemp(memory);
        if (made == nullptr) made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return directory + "/" + name;
}

std::wstring wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool openProject(const std::string& path, int& project) {
    if (VorpaServerProjectOpenW(wide(path).c_str(), &project) != 0) return true;
    int code = 0;
    wchar_t message[512];
    // A refusal always explains itself, within the 511 characters callers can take.
    if (VorpaAPILastErrorW(&code, message) == 0 || code == 0 || message[0] == L'\0') std::abort();
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = scratch("input.json"), first = scratch("first.json"),
                      second = scratch("second.json");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    int project = 0;
    if (!openProject(input, project)) return 0;
    if (VorpaSimProjectSaveW(wide(first).c_str()) == 0) std::abort();
    VorpaProjectClose(project, 0);
    if (!openProject(first, project)) std::abort();
    if (VorpaSimProjectSaveW(wide(second).c_str()) == 0) std::abort();
    VorpaProjectClose(project, 0);
    if (slurp(first) != slurp(second)) std::abort();
    if (VorpaSimLiveHandleCount() != 0) std::abort();
    return 0;
}
