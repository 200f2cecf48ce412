// Plays a host that, while a script runs, is made by that script to call the plug-in again on
// the same thread. R reaches these through .C, so they take only pointer arguments.
#include <dlfcn.h>

#include <string>

#define REENTRY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
template <typename F>
F pluginProcedure(const char* name) {
    // The plug-in is loaded already, by the test playing the host; this only finds it.
    void* plugin = dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (plugin == nullptr) return nullptr;
    auto procedure = reinterpret_cast<F>(dlsym(plugin, name));
    dlclose(plugin);
    return procedure;
}
}  // namespace

REENTRY_EXPORT void reenter_script(char** script) {
    const std::string text(*script);  // the tests' scripts are ASCII
    const std::wstring wide(text.begin(), text.end());
    if (auto run = pluginProcedure<void (*)(const wchar_t*)>("R_executeScript")) run(wide.c_str());
}

REENTRY_EXPORT void reenter_start_and_stop() {
    auto start = pluginProcedure<void (*)(const wchar_t*)>("R_initialize");
    auto stop = pluginProcedure<void (*)()>("R_terminate");
    if (start == nullptr || stop == nullptr) return;
    start(nullptr);
    stop();
}

REENTRY_EXPORT void reenter_stop() {
    if (auto stop = pluginProcedure<void (*)()>("R_terminate")) stop();
}
