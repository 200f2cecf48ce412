// The host's message window: messages that code inside the model passes to the engine
// (R's console output, through the plug-in) appear on standard output as they arrive and,
// with --message-log, are appended to a file, one per line in UTF-8.
#ifndef VORPA_SIM_HOST_MESSAGE_WINDOW_H
#define VORPA_SIM_HOST_MESSAGE_WINDOW_H

#include <fstream>
#include <optional>
#include <string>

#include "EngineApi.h"

namespace vorpahost {

class MessageWindow {
  public:
    // Throws HostError when the log cannot be opened for appending.
    MessageWindow(const EngineApi& api, const std::optional<std::string>& logPath);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

  private:
    static void show(int severity, const wchar_t* message);

    const EngineApi& m_Api;
    std::ofstream m_Log;
};

}  // namespace vorpahost

#endif
