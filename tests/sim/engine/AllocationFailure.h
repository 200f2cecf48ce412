// Running out of memory on demand: while an AllocationFailure counts, the count-th allocation
// through operator new and every one after it throw std::bad_alloc, as they do in a process
// that has reached its memory limit. Allocations made while it does not count (the test's
// own bookkeeping) always succeed.
#ifndef VORPA_TESTS_SIM_ENGINE_ALLOCATION_FAILURE_H
#define VORPA_TESTS_SIM_ENGINE_ALLOCATION_FAILURE_H

#include <new>

namespace simtest {

class AllocationFailure {
  public:
    explicit AllocationFailure(long count);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Runs body with allocations counted; returns false when an allocation failed in it.
    template <class Body>
    bool counting(Body&& body) {
        start();
        try {
            body();
        } catch (const std::bad_alloc&) {
            stop();
            return false;
        }
        stop();
        return true;
    }
    // Whether any allocation failed so far.
    bool failed() const;

  private:
    void start();
    void stop();
};

}  // namespace simtest

#endif
