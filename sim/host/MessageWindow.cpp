/*
 * Forwards engine messages to standard output and an optional log through one installed callback.
 */
#include "MessageWindow.h"

#include <iostream>

#include "HostError.h"
#include "Utf8.h"

namespace vorpahost {
namespace {
// The callback has no object, so it finds the log here; null means no log.
std::ofstream* g_Log = nullptr;
}  // namespace

MessageWindow::MessageWindow(const EngineApi& api, const std::optional<std::string>& logPath)
    : m_Api(api) {
    if (logPath) {
        m_Log.open(*logPath, std::ios::app | std::ios::binary);
        if (!m_Log)
            throw HostError(kExitSetupFailed, "cannot open the message log '" + *logPath + "'");
        g_Log = &m_Log;
    }
    api.VorpaSimMessageHandlerInstall(show);
}

MessageWindow::~MessageWindow() {
    // Uninstalled first, so the engine has no callback left when g_Log is cleared and m_Log
    // closes.
    m_Api.VorpaSimMessageHandlerInstall(nullptr);
    g_Log = nullptr;
}

void MessageWindow::show(int, const wchar_t* message) {
    // A message that is not valid text still shows, with its bad characters replaced.
    std::string text;
    // A failed conversion ends here, since an exception must not unwind into the calling engine.
    try {
        text = toUtf8(message);
    } catch (...) {
        text = "(a message that is not valid text)";
    }
    std::cout << text << std::endl;
    if (g_Log != nullptr) *g_Log << text << std::endl;
}

}  // namespace vorpahost
