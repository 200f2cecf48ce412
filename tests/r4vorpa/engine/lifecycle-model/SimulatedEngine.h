// The simulated engine library, loaded as the host loads its engine (RTLD_GLOBAL, so that the
// R package finds it by its bare name), and the errors the plug-in raised through it.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "../PluginHarness.h"

namespace lifecyclemodel {

class SimulatedEngine {
  public:
    SimulatedEngine() : m_Library(SIM_ENGINE_PATH, RTLD_NOW | RTLD_GLOBAL) {}

    std::vector<RaisedError> take() {
        struct StringRecord {
            int Length;
            wchar_t* String;
        };
        using Count = int (*)();
        using Get = int (*)(int, int*, StringRecord*, StringRecord*);
        const Get get = m_Library.symbol<Get>("VorpaSimRaisedError");
        std::vector<RaisedError> errors;
        const int count = m_Library.symbol<Count>("VorpaSimRaisedErrorCount")();
        for (int i = 0; i < count; ++i) {
            // Asked again with room for the whole text when the first buffer was too short.
            std::wstring message(256, L'\0');
            std::wstring location(256, L'\0');
            RaisedError e{};
            for (;;) {
                StringRecord m{static_cast<int>(message.size()), message.data()};
                StringRecord l{static_cast<int>(location.size()), location.data()};
                if (get(i, &e.severity, &m, &l) == 0) break;
                if (m.Length <= static_cast<int>(message.size()) &&
                    l.Length <= static_cast<int>(location.size())) {
                    e.message = message.c_str();
                    e.location = location.c_str();
                    break;
                }
                message.resize(static_cast<std::size_t>(m.Length));
                location.resize(static_cast<std::size_t>(l.Length));
            }
            errors.push_back(e);
        }
        m_Library.symbol<void (*)()>("VorpaSimClearRaisedErrors")();
        return errors;
    }

    // The host's interrupt, pending until cleared.
    void requestInterrupt() { m_Library.symbol<void (*)()>("VorpaSimInterruptRequest")(); }
    void clearInterrupt() { m_Library.symbol<void (*)()>("VorpaSimInterruptClear")(); }

  private:
    LoadedLibrary m_Library;
};

}  // namespace lifecyclemodel
