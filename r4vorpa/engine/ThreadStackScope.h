// R measures its C stack use against the stack of the thread that started it. A host may
// call the plug-in from another thread, whose stack lies elsewhere: R would then report
// "C stack usage is too close to the limit" for every evaluation. For the length of one call
// this scope points R's stack check at the calling thread's own stack, and puts R's values
// back afterwards.
#pragma once

#include <cstdint>

namespace r4vorpa {

class RApi;

class ThreadStackScope {
  public:
    explicit ThreadStackScope(const RApi& api);
    ~ThreadStackScope();
    ThreadStackScope(const ThreadStackScope&) = delete;
    ThreadStackScope& operator=(const ThreadStackScope&) = delete;

    // Whether this call runs on a stack other than R's own (the check was moved).
    bool moved() const { return m_Start != nullptr; }

  private:
    std::uintptr_t* m_Start = nullptr;
    std::uintptr_t* m_Limit = nullptr;
    std::uintptr_t m_SavedStart = 0;
    std::uintptr_t m_SavedLimit = 0;
};

}  // namespace r4vorpa
