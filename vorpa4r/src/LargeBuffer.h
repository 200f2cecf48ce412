// Scratch memory that grows with the rows of a transfer: tuples, values, sort buffers and
// the copy of replaced values, hundreds of megabytes at 10^7 rows.
//
// The C library maps a block of 32 MB or more afresh at every allocation, and smaller ones
// too until its heap has grown to hold them, and the kernel then faults the block in one
// small page at a time. A large block is therefore mapped here in huge pages, which take a
// five-hundredth of the faults and of the address-translation misses that a sort's
// scattered writes cause, and kept for reuse (LargeBlockReuse). Only the block's own
// mapping is advised: nothing the process shares with its host (the C library's settings,
// other memory) changes.
#ifndef VORPA4R_LARGEBUFFER_H
#define VORPA4R_LARGEBUFFER_H

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace Vorpa {

// Blocks of at least this many bytes are mapped in huge pages; smaller ones come from the
// heap.
constexpr size_t LargeBlockBytes = size_t{4} << 20;
// A block of `bytes` (at least LargeBlockBytes) in a mapping of its own, served in huge
// pages where the kernel has them; throws std::bad_alloc when none can be mapped.
void* allocateLargeBlock(size_t bytes);
// Gives back a block that allocateLargeBlock gave for the same number of bytes.
void releaseLargeBlock(void* block, size_t bytes) noexcept;
// Gives back a block for `bytes` that may be taken again later, when no write is running:
// the memory of an R vector that R's garbage collector has freed. It is kept lazily freed,
// as the C library keeps smaller freed memory in its heap, up to a bound; beyond that, or
// when a write ends without having used it, it is unmapped.
void keepLargeBlock(void* block, size_t bytes) noexcept;
// While one lives, large blocks given back are kept for the next large block instead of
// unmapped: the buffers of one write follow each other at the same few sizes, and memory
// that is faulted in already costs nothing to fill again, where fresh memory costs the
// kernel a clearing of every page, a tenth of a write at 10^7 rows. When the last one
// goes, what is kept stays mapped for the next write, as the heap keeps the buffers of
// smaller writes, but freed lazily: the kernel takes that memory back whenever it needs it.
// Blocks that a whole write left unused are unmapped at its end.
class LargeBlockReuse {
  public:
    LargeBlockReuse();
    ~LargeBlockReuse();
    LargeBlockReuse(const LargeBlockReuse&) = delete;
    LargeBlockReuse& operator=(const LargeBlockReuse&) = delete;
};

// Unmaps the blocks kept for reuse and not lent out: for a write that ran out of memory and
// still has to put values back.
void releaseKeptBlocks() noexcept;

// An allocator for standard containers: large blocks as above, small ones from the heap.
// Elements made without a value are left uninitialised, so that sizing a buffer does not
// write (and fault in) memory that is about to be filled.
template <class T>
class LargeBlockAllocator {
  public:
    typedef T value_type;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        if (bytes < LargeBlockBytes) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(allocateLargeBlock(bytes));
    }
    void deallocate(T* block, size_t count) noexcept {
        const size_t bytes = count * sizeof(T);
        if (bytes < LargeBlockBytes)
            ::operator delete(block);
        else
            releaseLargeBlock(block, bytes);
    }

    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const LargeBlockAllocator<U>&) const noexcept {
        return false;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// Element numbers of tuples, one tuple after another.
typedef LargeVector<int> TupleBuffer;

}  // namespace Vorpa

#endif
