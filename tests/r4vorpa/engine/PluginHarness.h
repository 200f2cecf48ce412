// Plays the host for the plug-in tests: loads an engine library first, with RTLD_GLOBAL as
// the host does, then libr4vorpa.so, and gives its exported procedures and the errors the
// engine received.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "support/LoadedLibrary.h"

struct RaisedError {
    int severity;
    std::wstring message;
    std::wstring location;
};

using testsupport::LoadedLibrary;

class Plugin {
  public:
    Plugin()
        : m_Library(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL),
          initialize(m_Library.symbol<void (*)(const wchar_t*)>("R_initialize")),
          executeScript(m_Library.symbol<void (*)(const wchar_t*)>("R_executeScript")),
          terminate(m_Library.symbol<void (*)()>("R_terminate")),
          home(m_Library.symbol<const wchar_t* (*)()>("R_home")) {}

  private:
    LoadedLibrary m_Library;

  public:
    void (*const initialize)(const wchar_t*);
    void (*const executeScript)(const wchar_t*);
    void (*const terminate)();
    const wchar_t* (*const home)();
};

// The recording engine fixture: every error raised since the last take.
class RecordingEngine {
  public:
    explicit RecordingEngine(const std::string& path = RECORDING_ENGINE_PATH)
        : m_Library(path, RTLD_NOW | RTLD_GLOBAL) {}

    std::vector<RaisedError> take() {
        std::vector<RaisedError> errors;
        const int count = m_Library.symbol<int (*)()>("RecordingEngine_RaisedCount")();
        auto get = m_Library.symbol<int (*)(int, int*, const wchar_t**, const wchar_t**)>(
            "RecordingEngine_Raised");
        for (int i = 0; i < count; ++i) {
            RaisedError e{};
            const wchar_t* message = nullptr;
            const wchar_t* location = nullptr;
            get(i, &e.severity, &message, &location);
            e.message = message;
            e.location = location;
            errors.push_back(e);
        }
        m_Library.symbol<void (*)()>("RecordingEngine_Clear")();
        return errors;
    }

  private:
    LoadedLibrary m_Library;
};
