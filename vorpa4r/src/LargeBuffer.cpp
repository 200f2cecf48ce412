#include "LargeBuffer.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace Vorpa {

namespace {

// The size of a huge page on x86-64 (and on arm64 with small pages of 4 KiB). Where the
// kernel's is larger, fewer ranges qualify and the rest is served in small pages as before.
constexpr uintptr_t HugePageBytes = uintptr_t{2} << 20;

uintptr_t roundDown(uintptr_t address) { return address & ~(HugePageBytes - 1); }
uintptr_t roundUp(uintptr_t address) { return roundDown(address + HugePageBytes - 1); }

void adviseWholeHugePages(uintptr_t begin, uintptr_t end) noexcept {
#ifdef MADV_HUGEPAGE
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

void unmap(uintptr_t begin, uintptr_t length) noexcept {
    if (length > 0) munmap(reinterpret_cast<void*>(begin), length);
}

// Lets the kernel take the range's memory back whenever it needs it, without unmapping it:
// until then, writing to it again costs no fault. False where the kernel cannot.
bool freeLazily(uintptr_t begin, uintptr_t length) noexcept {
#ifdef MADV_FREE
    return madvise(reinterpret_cast<void*>(begin), length, MADV_FREE) == 0;
#else
    (void)begin;
    (void)length;
    return false;
#endif
}

// A fresh mapping of `length` bytes (a multiple of the huge page) that starts on a huge-page
// boundary: otherwise the kernel could serve none of its first and last pages as huge.
uintptr_t mapAligned(uintptr_t length) {
    const uintptr_t mappedLength = length + HugePageBytes;
    void* mapped =
        mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t block = roundUp(start);
    unmap(start, block - start);
    unmap(block + length, start + mappedLength - block - length);
    adviseWholeHugePages(block, block + length);
    return block;
}

// The blocks kept for reuse, and the true lengths of kept blocks lent for fewer bytes than
// they have. A write holds up to a score of large buffers at a time, its texts' blocks
// included; when every place is taken, a block given back is unmapped and a longer one is
// cut to length.
class KeptBlocks {
  public:
    void open() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Scopes;
    }
    void close() noexcept {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_Scopes > 0) return;
        for (Block& kept : m_Kept) {
            if (kept.length == 0) continue;
            if (kept.idle || !freeLazily(kept.begin, kept.length)) {
                unmap(kept.begin, kept.length);
                kept = Block();
            } else {
                kept.idle = true;
            }
        }
    }
    void releaseAll() noexcept {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Block& kept : m_Kept) {
            unmap(kept.begin, kept.length);
            kept = Block();
        }
    }
    // The smallest kept block of at least `length` bytes; 0 if none.
    uintptr_t take(uintptr_t length) noexcept {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Block* best = nullptr;
        for (Block& kept : m_Kept)
            if (kept.length >= length && (!best || kept.length < best->length)) best = &kept;
        if (!best) return 0;
        const Block taken = *best;
        *best = Block();
        if (taken.length > length && !place(m_Lent, taken))
            unmap(taken.begin + length, taken.length - length);
        return taken.begin;
    }
    // Keeps or unmaps a block given back for `length` bytes; outside a write, only if
    // `keepIdle`.
    void giveBack(uintptr_t begin, uintptr_t length, bool keepIdle) noexcept {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Block& lent : m_Lent)
            if (lent.begin == begin) {
                length = lent.length;
                lent = Block();
            }
        if (m_Scopes > 0) {
            if (!placeEvictingIdle({begin, length})) unmap(begin, length);
            return;
        }
        if (!keepIdle || idleBytes() + length > IdleBytesKept || !freeLazily(begin, length) ||
            !place(m_Kept, {begin, length, true}))
            unmap(begin, length);
    }

  private:
    // Idle blocks kept outside writes: the memory of two results of 10^7 rows. It counts
    // against a limit of address space, where a new block that finds no room frees them.
    static constexpr uintptr_t IdleBytesKept = uintptr_t{512} << 20;

    uintptr_t idleBytes() const {
        uintptr_t bytes = 0;
        for (const Block& kept : m_Kept)
            if (kept.idle) bytes += kept.length;
        return bytes;
    }

    struct Block {
        uintptr_t begin = 0;
        uintptr_t length = 0;
        // Kept since before the current writes began, lazily freed.
        bool idle = false;
    };
    typedef std::array<Block, 24> Blocks;

    // A block of the current writes takes the place of one that they left unused.
    bool placeEvictingIdle(Block block) {
        if (place(m_Kept, block)) return true;
        for (Block& kept : m_Kept)
            if (kept.idle) {
                unmap(kept.begin, kept.length);
                kept = block;
                return true;
            }
        return false;
    }

    static bool place(Blocks& blocks, Block block) {
        for (Block& free : blocks)
            if (free.length == 0) {
                free = block;
                return true;
            }
        return false;
    }

    std::mutex m_Mutex;
    int m_Scopes = 0;
    Blocks m_Kept;
    Blocks m_Lent;
};

KeptBlocks& keptBlocks() {
    static KeptBlocks blocks;
    return blocks;
}

}  // namespace

void* allocateLargeBlock(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * HugePageBytes) throw std::bad_alloc();
    const uintptr_t length = roundUp(bytes);
    if (const uintptr_t kept = keptBlocks().take(length)) return reinterpret_cast<void*>(kept);
    try {
        return reinterpret_cast<void*>(mapAligned(length));
    } catch (const std::bad_alloc&) {
        // Under a limit of address space (ulimit -v), the blocks kept for reuse count as
        // used: given back, they may make room.
        keptBlocks().releaseAll();
        return reinterpret_cast<void*>(mapAligned(length));
    }
}

void releaseLargeBlock(void* block, size_t bytes) noexcept {
    keptBlocks().giveBack(reinterpret_cast<uintptr_t>(block), roundUp(bytes), false);
}

void keepLargeBlock(void* block, size_t bytes) noexcept {
    keptBlocks().giveBack(reinterpret_cast<uintptr_t>(block), roundUp(bytes), true);
}

void releaseKeptBlocks() noexcept { keptBlocks().releaseAll(); }

LargeBlockReuse::LargeBlockReuse() { keptBlocks().open(); }

LargeBlockReuse::~LargeBlockReuse() { keptBlocks().close(); }

}  // namespace Vorpa
