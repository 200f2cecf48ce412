// R's C code recurses without limit in places (unlist() of a deeply nested list, for one): it
// runs off the end of the stack and the host dies of a segmentation fault. For the length of
// one call into R, a fault on the calling thread's stack becomes the R error that R itself
// gives ("segfault from C stack overflow"); the handler runs on a stack of its own, since the
// thread's stack is used up, and R's stack check measures that stack while R handles the
// error there. As for R's own C stack error, R then runs no calling handler for it. Every
// other fault goes to whatever handler the host has.
#pragma once

#include <signal.h>

#include <cstddef>

#include "common/NonCopyable.h"

namespace r4vorpa {

class RApi;

class StackOverflowGuard : Common::NonCopyable {
  public:
    explicit StackOverflowGuard(const RApi& api);
    // Puts back the host's handler, its alternate stack and R's stack limit.
    ~StackOverflowGuard();

    // After an overflow R's stack check measures the handler's stack, and is off once R has
    // jumped back to the thread's own; this points it at the thread's stack again.
    void rearm();

  private:
    const RApi& m_Api;
    bool m_Installed = false;
    void* m_HandlerStack = nullptr;
    std::size_t m_HandlerStackSize = 0;
    stack_t m_HostsAltStack{};
    struct sigaction m_HostsAction {};
};

}  // namespace r4vorpa
