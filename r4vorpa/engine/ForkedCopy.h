// A script may fork R (parallel's mcfork) and let the copy run on to the script's end, as
// it may under Rscript, where the copy then ends with R. Inside the host the end of a script
// is a return into the host: the copy would go on as a second host, raising the model's
// errors, running its next procedures and saving its data, or wait for ever on the turn its
// parent held when it forked. The copy ends instead where the outermost call into the
// plug-in would return to the host.
#pragma once

#include <sys/types.h>

#include <exception>

#include "common/NonCopyable.h"

namespace r4vorpa {

// One per call of an exported procedure, made while the call holds its turn.
class ForkedCopyEnds : Common::NonCopyable {
  public:
    ForkedCopyEnds() noexcept;
    ~ForkedCopyEnds();

    // In a copy forked during this call, when the call is the host's own (not a script's call
    // back into the plug-in): writes the failure, if any, to standard error, as R writes the
    // error that ends a script, and ends the copy, with status 1 after a failure and 0
    // otherwise. Elsewhere it returns at once.
    void endInCopy(const char* failure) const noexcept;

  private:
    pid_t m_Process;
    bool m_Outermost;
};

// Runs the body of an exported procedure; in a copy of the process that a script forked,
// the copy ends before the host hears of the outcome.
template <typename Body>
void endingForkedCopies(const ForkedCopyEnds& ends, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        ends.endInCopy(e.what());
        throw;
    } catch (...) {
        ends.endInCopy("unknown exception occurred");
        throw;
    }
    ends.endInCopy(nullptr);
}

}  // namespace r4vorpa
