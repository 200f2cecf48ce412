#include "engine/ConsoleBridge.h"

#include <unistd.h>

#include <cstring>

#include "engine/HostLink.h"
#include "engine/HostStateScope.h"
#include "engine/LocaleText.h"

namespace r4vorpa {

namespace {
constexpr int messageStream = 1;
// The text the plug-in's handler of interrupts gives R's error message (ScriptCalls): the
// handler runs last before R stops the expression, and R's first print after it is the line
// end.
constexpr const char* interruptNoted = "interrupted\n";
// R's console hooks are plain functions: they find the bridge of the running call here.
ConsoleBridge* g_Console = nullptr;
}  // namespace

ConsoleBridge::ConsoleBridge(const RApi& api, HostLink* host)
    : m_Api(api), m_Host(host), m_Process(getpid()) {
    if (api.ptr_R_ReadConsole == nullptr || api.ptr_R_WriteConsole == nullptr ||
        api.ptr_R_WriteConsoleEx == nullptr || api.R_Outputfile == nullptr ||
        api.R_Consolefile == nullptr)
        return;
    m_Connected = true;
    m_RsReadConsole = *api.ptr_R_ReadConsole;
    m_RsWriteConsole = *api.ptr_R_WriteConsole;
    m_RsWriteConsoleEx = *api.ptr_R_WriteConsoleEx;
    m_RsOutputfile = *api.R_Outputfile;
    m_RsConsolefile = *api.R_Consolefile;
    m_Outer = g_Console;
    g_Console = this;
    *api.ptr_R_ReadConsole = readEndOfInput;
    // R writes to these files directly while they are set, past any console hook.
    *api.R_Outputfile = nullptr;
    *api.R_Consolefile = nullptr;
    *api.ptr_R_WriteConsole = nullptr;
    *api.ptr_R_WriteConsoleEx = writeToHost;
}

ConsoleBridge::~ConsoleBridge() {
    if (!m_Connected) return;
    try {
        if (!m_Line.empty()) flushLine();
    } catch (...) {
        noteLostText();
    }
    *m_Api.ptr_R_ReadConsole = m_RsReadConsole;
    *m_Api.ptr_R_WriteConsole = m_RsWriteConsole;
    *m_Api.ptr_R_WriteConsoleEx = m_RsWriteConsoleEx;
    *m_Api.R_Outputfile = m_RsOutputfile;
    *m_Api.R_Consolefile = m_RsConsolefile;
    // A call made from inside a running script hands the console back to that script's call.
    g_Console = m_Outer;
}

// Some of R's callers read the buffer even at the end of input: file.choose() took what the
// stack held there for a file name.
int ConsoleBridge::readEndOfInput(const char*, unsigned char* buffer, int length, int) {
    if (buffer != nullptr && length > 0) buffer[0] = '\0';
    return 0;
}

void ConsoleBridge::writeToHost(const char* text, int length, int stream) {
    if (g_Console != nullptr && length > 0) g_Console->write(text, length, stream);
}

void ConsoleBridge::write(const char* text, int length, int stream) {
    const bool toMessages = stream == messageStream;
    if (toMessages && m_DropNextMessagePiece) {
        m_DropNextMessagePiece = false;
        return;
    }
    if (toMessages && isInterruptLineEnd(text, length)) {
        m_DropInterruptLineEnd = false;
        return;
    }
    try {
        // A copy of the process that a script forked (parallel's workers) holds the part of
        // a line its parent printed before the fork: that part is the parent's to pass, not
        // a beginning of each worker's first line.
        if (const pid_t process = getpid(); process != m_Process) {
            m_Process = process;
            m_Line.clear();
        }
        if (!m_Line.empty() && stream != m_LineStream) flushLine();
        m_LineStream = stream;
        for (int i = 0; i < length; ++i) {
            if (text[i] == '\n') {
                flushLine();
                m_LineStream = stream;
            } else {
                m_Line.push_back(text[i]);
            }
        }
    } catch (...) {
        // Out of memory while R prints: the text is lost, R goes on.
        noteLostText();
    }
}

bool ConsoleBridge::isInterruptLineEnd(const char* text, int length) const {
    if (!m_DropInterruptLineEnd || length != 1 || text[0] != '\n') return false;
    if (!m_Line.empty() && m_LineStream == messageStream) return false;
    const char* error = m_Api.R_curErrorBuf();
    return error != nullptr && std::strcmp(error, interruptNoted) == 0;
}

// What is lost is not lost silently: the model's message window says so, in a line short
// enough to pass where the lost one could not.
void ConsoleBridge::noteLostText() noexcept {
    const std::size_t lost = m_Line.size();
    std::string().swap(m_Line);
    try {
        m_Line = "R printed a line too long for the memory left in the host's process (" +
                 std::to_string(lost) + " bytes so far); it is left out";
        m_LineStream = messageStream;
        flushLine();
    } catch (...) {
        m_Line.clear();
    }
}

// An empty line is a line too: R prints blank lines on purpose.
void ConsoleBridge::flushLine() {
    if (m_Host == nullptr ||
        !m_Host->passMessage(m_LineStream,
                             rsTextToWide(m_Line, HostStateScope::hostsCharacterType()))) {
        std::FILE* out = m_LineStream == messageStream ? stderr : stdout;
        std::fwrite(m_Line.data(), 1, m_Line.size(), out);
        std::fputc('\n', out);
        std::fflush(out);
    }
    m_Line.clear();
}

}  // namespace r4vorpa
