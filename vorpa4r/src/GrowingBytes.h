// Bytes appended at the end of one block, such as the UTF-8 of a read's texts: a hundred
// megabytes for 10^5 texts of 1,000 characters. A string doubled into memory the C library
// maps afresh spent two fifths of such a read with the kernel faulting in and clearing its
// pages, one small page at a time. A block that grows past what was reserved for it comes
// in huge pages instead, and is kept for reuse when it goes (LargeBuffer.h), as the memory
// of a large R vector is. What was reserved comes from the heap: a read of short texts
// fills it about whole, and in huge pages it held 10 MB more at its peak for 10^6 of them.
#ifndef VORPA4R_GROWINGBYTES_H
#define VORPA4R_GROWINGBYTES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "LargeBuffer.h"

namespace Vorpa {

class GrowingBytes {
  public:
    GrowingBytes() = default;
    ~GrowingBytes() { release(m_Data, m_Capacity, m_Large, true); }
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    void reserve(size_t bytes) {
        if (bytes > m_Capacity) reallocate(bytes, false);
    }
    // Room for up to `most` bytes at the end; append() then keeps `used` of them.
    char* room(size_t most) {
        if (most > m_Capacity - m_Size) {
            if (most > SIZE_MAX / 2 - m_Size) throw std::bad_alloc();
            reallocate(std::max(m_Size + most, 2 * m_Capacity), true);
        }
        return m_Data + m_Size;
    }
    void append(size_t used) { m_Size += used; }

    const char* data() const { return m_Data; }
    size_t size() const { return m_Size; }

  private:
    void reallocate(size_t capacity, bool hugePages) {
        const bool large = hugePages && capacity >= LargeBlockBytes;
        char* larger =
            static_cast<char*>(large ? allocateLargeBlock(capacity) : ::operator new(capacity));
        if (m_Size > 0) std::memcpy(larger, m_Data, m_Size);
        release(m_Data, m_Capacity, m_Large, false);
        m_Data = larger;
        m_Capacity = capacity;
        m_Large = large;
    }
    // A large block that outlives its read goes to the next large vector or buffer.
    static void release(char* data, size_t capacity, bool large, bool keep) noexcept {
        if (!data) return;
        if (!large)
            ::operator delete(data);
        else if (keep)
            keepLargeBlock(data, capacity);
        else
            releaseLargeBlock(data, capacity);
    }

    char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Large = false;  // a large block, not heap memory
};

}  // namespace Vorpa

#endif
