#include "engine/ThreadStackScope.h"

#include <pthread.h>
#include <unistd.h>

#include "engine/RApi.h"

namespace r4vorpa {

namespace {
constexpr std::uintptr_t checkDisabled = static_cast<std::uintptr_t>(-1);

struct StackBounds {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

bool currentThreadStack(StackBounds& bounds) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &address, &size) == 0 && size > 0;
    pthread_attr_destroy(&attr);
    if (!known) return false;
    bounds.low = reinterpret_cast<std::uintptr_t>(address);
    bounds.high = bounds.low + size;
    return true;
}
}  // namespace

ThreadStackScope::ThreadStackScope(const RApi& api) {
    // Only a downward-growing stack (R_CStackDir 1, as on every Linux target) is handled;
    // with the check disabled or its variables missing there is nothing to correct.
    if (api.R_CStackStart == nullptr || api.R_CStackLimit == nullptr || api.R_CStackDir == nullptr)
        return;
    if (*api.R_CStackDir != 1 || *api.R_CStackLimit == checkDisabled) return;
    // R takes its stack from the process's initial thread, whichever thread started it.
    if (gettid() == getpid()) return;
    StackBounds bounds;
    if (!currentThreadStack(bounds)) return;
    m_Start = api.R_CStackStart;
    m_Limit = api.R_CStackLimit;
    m_SavedStart = *m_Start;
    m_SavedLimit = *m_Limit;
    *m_Start = bounds.high;
    // The same safety margin that R keeps below the initial thread's limit.
    *m_Limit = static_cast<std::uintptr_t>(0.95 * static_cast<double>(bounds.high - bounds.low));
}

ThreadStackScope::~ThreadStackScope() {
    if (m_Start == nullptr) return;
    *m_Start = m_SavedStart;
    *m_Limit = m_SavedLimit;
}

}  // namespace r4vorpa
