#include "engine/ForkedCopy.h"

#include <unistd.h>

#include <cstdio>

namespace r4vorpa {

namespace {
// Calls nest only on the thread that holds the turn, so the count needs no lock of its own.
int g_Depth = 0;
}  // namespace

ForkedCopyEnds::ForkedCopyEnds() noexcept : m_Process(getpid()), m_Outermost(g_Depth++ == 0) {}

ForkedCopyEnds::~ForkedCopyEnds() { --g_Depth; }

void ForkedCopyEnds::endInCopy(const char* failure) const noexcept {
    if (!m_Outermost || getpid() == m_Process) return;
    if (failure != nullptr)
        std::fprintf(stderr, "r4vorpa: process %ld, forked by a script, ends: %s\n",
                     static_cast<long>(getpid()), failure);
    // Nothing of the host's may run in the copy: not its exit handlers, nor the flushing of
    // output it had buffered before the fork, which its parent writes.
    _exit(failure != nullptr ? 1 : 0);
}

}  // namespace r4vorpa
