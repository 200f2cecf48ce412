#include "engine/ThreadStackScope.h"

#include <pthread.h>

#include <optional>

#include "engine/RApi.h"

namespace r4vorpa {

namespace {
constexpr std::uintptr_t checkDisabled = static_cast<std::uintptr_t>(-1);
// R takes the top of the initial thread's stack from the kernel, rounded up to a page; the
// thread library reports it slightly lower. Anything this close above a stack belongs to it.
constexpr std::uintptr_t topTolerance = 64 * 1024;

}  // namespace

namespace {
std::optional<StackBounds> askThreadLibrary() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::nullopt;
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &address, &size) == 0 && size > 0;
    pthread_attr_destroy(&attr);
    if (!known) return std::nullopt;
    const auto low = reinterpret_cast<std::uintptr_t>(address);
    return StackBounds{low, low + size};
}
}  // namespace

bool currentThreadStack(StackBounds& bounds) {
    // For the initial thread the thread library reads all of /proc/self/maps, which was half
    // of what a short script cost; a thread's stack stays where it is while the thread lives.
    thread_local const std::optional<StackBounds> stack = askThreadLibrary();
    if (!stack) return false;
    bounds = *stack;
    return true;
}

namespace {

// Only a downward-growing stack (R_CStackDir 1, as on every Linux target) is handled; with
// the check disabled or its variables missing there is nothing to correct.
bool stackCheckAdjustable(const RApi& api) {
    return api.R_CStackStart != nullptr && api.R_CStackLimit != nullptr &&
           api.R_CStackDir != nullptr && *api.R_CStackDir == 1 &&
           *api.R_CStackLimit != checkDisabled;
}

// The same safety margin that R keeps below the stack limit of the thread it starts on.
std::uintptr_t limitFor(const StackBounds& bounds) {
    return static_cast<std::uintptr_t>(0.95 * static_cast<double>(bounds.high - bounds.low));
}
}  // namespace

void pointRStackCheckAtCurrentThread(const RApi& api) {
    StackBounds bounds;
    if (!stackCheckAdjustable(api) || !currentThreadStack(bounds)) return;
    *api.R_CStackStart = bounds.high;
    *api.R_CStackLimit = limitFor(bounds);
}

ThreadStackScope::ThreadStackScope(const RApi& api) {
    StackBounds bounds;
    if (!stackCheckAdjustable(api) || !currentThreadStack(bounds)) return;
    const std::uintptr_t rStart = *api.R_CStackStart;
    if (rStart > bounds.low && rStart <= bounds.high + topTolerance) return;  // R's own stack
    m_Start = api.R_CStackStart;
    m_Limit = api.R_CStackLimit;
    m_SavedStart = *m_Start;
    m_SavedLimit = *m_Limit;
    *m_Start = bounds.high;
    *m_Limit = limitFor(bounds);
}

ThreadStackScope::~ThreadStackScope() {
    if (m_Start == nullptr) return;
    *m_Start = m_SavedStart;
    *m_Limit = m_SavedLimit;
}

}  // namespace r4vorpa
