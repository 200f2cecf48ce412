// The package's large blocks: memory given back is taken again instead of mapped afresh,
// and every block taken is whole, however it was kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

}  // namespace
