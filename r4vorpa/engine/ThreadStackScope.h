// R measures its C stack use against one thread's stack. A host may call the plug-in from
// another thread, whose stack lies elsewhere: R would then report
// "C stack usage is too close to the limit" for every evaluation. For the length of one call
// this scope points R's stack check at the calling thread's own stack, and puts R's values
// back afterwards.
#pragma once

#include <cstdint>

#include "common/NonCopyable.h"

namespace r4vorpa {

class RApi;

struct StackBounds {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

// The calling thread's stack as the thread library knows it; false when it cannot tell.
bool currentThreadStack(StackBounds& bounds);

// Points R's stack check at the calling thread's stack for good: for an R started on a
// thread other than the process's initial one.
void pointRStackCheckAtCurrentThread(const RApi& api);

class ThreadStackScope : Common::NonCopyable {
  public:
    explicit ThreadStackScope(const RApi& api);
    ~ThreadStackScope();

  private:
    std::uintptr_t* m_Start = nullptr;
    std::uintptr_t* m_Limit = nullptr;
    std::uintptr_t m_SavedStart = 0;
    std::uintptr_t m_SavedLimit = 0;
};

}  // namespace r4vorpa
