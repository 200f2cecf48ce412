// The process's operator new and delete, replaced for this test program: they count and fail
// only while an AllocationFailure counts, and otherwise are malloc and free.
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {
bool isCounting = false;
long remaining = 0;  // allocations until the first that fails
bool hasFailed = false;
}  // namespace

void* operator new(std::size_t bytes) {
    if (isCounting && --remaining <= 0) {
        hasFailed = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace simtest {

AllocationFailure::AllocationFailure(long count) {
    remaining = count;
    hasFailed = false;
}
AllocationFailure::~AllocationFailure() { isCounting = false; }
bool AllocationFailure::failed() const { return hasFailed; }
void AllocationFailure::start() { isCounting = true; }
void AllocationFailure::stop() { isCounting = false; }

}  // namespace simtest
