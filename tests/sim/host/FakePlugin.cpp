// Plays the R plug-in for the host tests. Scripts are commands:
//   raise TEXT      raises TEXT in the model, location R_executeScript
//   budget NUMBER   assigns NUMBER to the scalar Budget through the engine
//   message TEXT    passes TEXT to the host's message window
//   wait            waits (at most 30 s) until the host makes an interrupt pending
//   anything else   is echoed with its length in wide characters
// It finds the engine as the real plug-in does, by its bare file name, which only resolves
// to the host's copy when the host loaded it globally.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Text.h"
#include "vorpa3.h"

namespace {

template <class F>
F engineFunction(const char* name) {
    void* engine = dlopen("libvorpa3.so", RTLD_NOW | RTLD_NOLOAD);
    if (engine == nullptr) return nullptr;
    auto function = reinterpret_cast<F>(dlsym(engine, name));
    dlclose(engine);
    return function;
}

void raise(const std::wstring& message, const wchar_t* location) {
    auto errorRaise = engineFunction<decltype(&VorpaErrorRaiseW)>("VorpaErrorRaiseW");
    if (errorRaise == nullptr) {
        std::printf("plugin: engine not found\n");
        return;
    }
    errorRaise(1, message.c_str(), location);
}

void assignBudget(double number) {
    auto create =
        engineFunction<decltype(&VorpaIdentifierHandleCreateW)>("VorpaIdentifierHandleCreateW");
    auto assign = engineFunction<decltype(&VorpaValueAssignW)>("VorpaValueAssignW");
    auto release =
        engineFunction<decltype(&VorpaIdentifierHandleDelete)>("VorpaIdentifierHandleDelete");
    int handle = 0;
    VorpaValueW value{};
    value.Double = number;
    if (!create || !create(L"Budget", nullptr, nullptr, 0, &handle) ||
        !assign(handle, nullptr, &value))
        raise(L"cannot assign Budget", L"R_executeScript");
    if (handle != 0) release(handle);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void R_initialize(const wchar_t* rHome) {
    const std::wstring home = rHome ? rHome : L"";
    std::printf("plugin: initialize %s\n", vorpasim::toUtf8(home).c_str());
    if (home.find(L"no-r-here") != std::wstring::npos)
        raise(L"Make sure that R is installed in your system.", L"R_initialize");
}

__attribute__((visibility("default"))) void R_executeScript(const wchar_t* script) {
    const std::wstring text = script ? script : L"";
    if (text.rfind(L"raise ", 0) == 0) {
        raise(text.substr(6), L"R_executeScript");
    } else if (text.rfind(L"budget ", 0) == 0) {
        assignBudget(std::wcstod(text.c_str() + 7, nullptr));
    } else if (text.rfind(L"message ", 0) == 0) {
        if (auto pass = engineFunction<decltype(&VorpaAPIPassMessageW)>("VorpaAPIPassMessageW"))
            pass(0, text.c_str() + 8);
    } else if (text == L"wait") {
        auto pending = engineFunction<decltype(&VorpaInterruptPending)>("VorpaInterruptPending");
        for (int i = 0; i < 3000 && pending != nullptr && !pending(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::printf("plugin: %s\n",
                    pending != nullptr && pending() ? "interrupted" : "not interrupted");
    } else {
        std::printf("plugin: script of %zu characters: %s\n", text.size(),
                    vorpasim::toUtf8(text).c_str());
    }
    std::fflush(stdout);
}

__attribute__((visibility("default"))) void R_terminate() { std::printf("plugin: terminate\n"); }
}
