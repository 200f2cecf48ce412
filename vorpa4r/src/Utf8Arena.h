// Copies of many texts as UTF-8, in a few large blocks instead of one allocation each; a copy
// stays where it is until the arena goes. A write keeps the texts it replaces so: in case
// the engine refuses a value they are put back, which is rare, and mostly they are ASCII,
// which UTF-8 keeps in a quarter of the memory that wide text takes.
#ifndef VORPA4R_UTF8ARENA_H
#define VORPA4R_UTF8ARENA_H

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "LargeBuffer.h"
#include "TextConversion.h"

namespace Vorpa {

class Utf8Arena {
  public:
    Utf8Arena() = default;
    Utf8Arena(const Utf8Arena&) = delete;
    Utf8Arena& operator=(const Utf8Arena&) = delete;
    Utf8Arena(Utf8Arena&&) = default;
    Utf8Arena& operator=(Utf8Arena&&) = default;

    // A copy of `length` characters of text as UTF-8, or null where a character is no
    // Unicode scalar value and has no UTF-8 (the caller keeps that text as it is).
    const char* add(const wchar_t* text, size_t length) {
        char* room = roomFor(4 * length);
        try {
            const size_t used = wideToUtf8At(text, length, room);
            m_Next += used;
            m_Free -= used;
            return room;
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }

  private:
    char* roomFor(size_t most) {
        if (m_Blocks.empty() || m_Free < most) {
            const size_t size = std::max(std::clamp(m_Reserved, FirstBlock, LastBlock), most);
            m_Blocks.emplace_back(size);
            m_Reserved += size;
            m_Next = m_Blocks.back().data();
            m_Free = size;
        }
        return m_Next;
    }

    // Each block is as large as all before it, up to a limit, in bytes.
    static constexpr size_t FirstBlock = size_t{1} << 18;
    static constexpr size_t LastBlock = size_t{1} << 26;
    // Moving a block keeps its bytes where they are.
    std::vector<LargeVector<char>> m_Blocks;
    size_t m_Reserved = 0;
    char* m_Next = nullptr;
    size_t m_Free = 0;
};

}  // namespace Vorpa

#endif
