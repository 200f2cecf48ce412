// The package's large blocks: memory given back is taken again instead of mapped afresh,
// and every block taken is whole, however it was kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "LargeBuffer.h"

namespace {

constexpr size_t MiB = size_t{1} << 20;

// Fills a block to its last byte: a block cut shorter than asked for would fault.
void fill(void* block, size_t bytes, int byte) { std::memset(block, byte, bytes); }

TEST(LargeBuffer, FreedVectorMemoryIsTakenAgainOutsideAWrite) {
    // As R's garbage collector frees three large vectors of a read, outside any write.
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(Vorpa::allocateLargeBlock(80 * MiB));
        fill(blocks.back(), 80 * MiB, i);
    }
    for (void* block : blocks) Vorpa::keepLargeBlock(block, 80 * MiB);
    // The next read's vectors, one a little smaller, come from the same memory.
    for (size_t bytes : {80 * MiB, 80 * MiB, 79 * MiB}) {
        void* again = Vorpa::allocateLargeBlock(bytes);
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), again), blocks.end());
        fill(again, bytes, 7);
        Vorpa::releaseLargeBlock(again, bytes);
    }
}

TEST(LargeBuffer, BlocksKeptBeyondTheBoundOrTakenForLessStayWhole) {
    // More than is kept, taken again for fewer bytes than the blocks have, given back, and
    // taken for their full size: every block, however it was kept or cut, is whole.
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(Vorpa::allocateLargeBlock(96 * MiB));
    for (void* block : blocks) Vorpa::keepLargeBlock(block, 96 * MiB);
    std::vector<void*> taken;
    for (int i = 0; i < 20; ++i) {
        taken.push_back(Vorpa::allocateLargeBlock(40 * MiB));
        fill(taken.back(), 40 * MiB, i);
    }
    for (void* block : taken) Vorpa::keepLargeBlock(block, 40 * MiB);
    for (int i = 0; i < 20; ++i) {
        void* block = Vorpa::allocateLargeBlock(96 * MiB);
        fill(block, 96 * MiB, i);
        Vorpa::releaseLargeBlock(block, 96 * MiB);
    }
}

// The process's address space in bytes, from the kernel's count of its pages.
size_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Unused where the sanitizer skips the test below.
[[noreturn, maybe_unused]] void allocateUnderALimit() {
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(Vorpa::allocateLargeBlock(64 * MiB));
    for (void* block : blocks) Vorpa::keepLargeBlock(block, 64 * MiB);
    // Room for 200 MB more: a block of 300 MB fits only once the 256 MB kept are given back.
    const rlimit limit{addressSpace() + 200 * MiB, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
        fill(Vorpa::allocateLargeBlock(300 * MiB), 300 * MiB, 1);
    } catch (const std::bad_alloc&) {
        _exit(1);
    }
    _exit(0);
}

TEST(LargeBuffer, KeptBlocksMakeRoomUnderALimitOfAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own mappings need the address space a limit takes";
#else
    EXPECT_EXIT(allocateUnderALimit(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
