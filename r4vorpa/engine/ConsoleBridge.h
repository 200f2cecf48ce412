// R's console inside the host, for the length of one call into R. A host has no terminal:
// R reads end of input at once (a script that asks for input gets an empty answer, the
// debugger leaves at once), and what R prints goes to the host's message window line by line,
// or to standard output and error as R would print it when the host has no message window.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "common/NonCopyable.h"
#include "engine/RApi.h"

namespace r4vorpa {

class HostLink;

class ConsoleBridge : Common::NonCopyable {
  public:
    // Without the console hooks of R nothing changes.
    ConsoleBridge(const RApi& api, HostLink* host);
    // Passes on a last line that lacks its line end, and gives R its console back.
    ~ConsoleBridge();

    // While set, drops the next piece of text R prints on its message stream: R prefixes
    // deferred warnings with an "In addition:" that only makes sense after an error.
    void dropNextMessagePiece(bool drop) { m_DropNextMessagePiece = drop; }
    // While set (a script's expression runs), drops the line end R prints on its message
    // stream as it stops for an interrupt that no handler of the script took, when it would
    // end no line of messages: the model would see an empty message for every interrupt.
    void dropInterruptLineEnd(bool drop) { m_DropInterruptLineEnd = drop; }

  private:
    void write(const char* text, int length, int stream);
    void flushLine();
    void noteLostText() noexcept;
    bool isInterruptLineEnd(const char* text, int length) const;
    static int readEndOfInput(const char*, unsigned char*, int, int);
    static void writeToHost(const char* text, int length, int stream);

    const RApi& m_Api;
    HostLink* m_Host;
    ConsoleBridge* m_Outer = nullptr;  // the bridge of the call whose script made this call
    bool m_Connected = false;
    bool m_DropNextMessagePiece = false;
    bool m_DropInterruptLineEnd = false;
    pid_t m_Process;  // where the line began; a copy a script forks starts its own
    std::string m_Line;
    int m_LineStream = 0;
    rtypes::ReadConsole m_RsReadConsole = nullptr;
    rtypes::WriteConsole m_RsWriteConsole = nullptr;
    rtypes::WriteConsoleEx m_RsWriteConsoleEx = nullptr;
    std::FILE* m_RsOutputfile = nullptr;
    std::FILE* m_RsConsolefile = nullptr;
};

}  // namespace r4vorpa
