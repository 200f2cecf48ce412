// Copies of many wide texts in a few large blocks instead of one allocation each; a copy
// stays where it is until the arena goes. Each block is as large as all before it, up to a
// limit: a million texts fill a handful of blocks, which come in huge pages and are reused
// by the next write (LargeBuffer.h) instead of being faulted in a small page at a time.
#ifndef VORPA4R_TEXTARENA_H
#define VORPA4R_TEXTARENA_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "LargeBuffer.h"

namespace Vorpa {

class TextArena {
  public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&&) = default;
    TextArena& operator=(TextArena&&) = default;

    // A terminated copy of length characters of text.
    const wchar_t* add(const wchar_t* text, size_t length) {
        std::memcpy(room(length), text, length * sizeof(wchar_t));
        return keep(length);
    }

    const wchar_t* add(const std::wstring& text) { return add(text.data(), text.size()); }

    // Room for up to `most` characters and a terminator at the arena's end, for a text made
    // in place; keep() then keeps `length` of them. Anything added meanwhile takes the room.
    wchar_t* room(size_t most) {
        if (m_Blocks.empty() || m_Free < most + Overhead) {
            const size_t size =
                std::max(std::clamp(m_Reserved, FirstBlock, LastBlock), most + Overhead);
            m_Blocks.emplace_back(size);
            m_Reserved += size;
            m_Next = m_Blocks.back().data();
            m_Free = size;
        }
        return m_Next + 1;
    }
    const wchar_t* keep(size_t length) {
        m_Next[0] = static_cast<wchar_t>(length);
        wchar_t* text = m_Next + 1;
        text[length] = L'\0';
        m_Next += length + Overhead;
        m_Free -= length + Overhead;
        return text;
    }

    // The length of a text the arena keeps, which it notes before the text: the writes that
    // hand a text on to the engine would otherwise measure it again, a call per value.
    static size_t lengthOf(const wchar_t* kept) { return static_cast<size_t>(kept[-1]); }

  private:
    // A text's length before it and its terminator after it. A wide character holds any
    // length R's strings can have.
    static constexpr size_t Overhead = 2;
    static_assert(sizeof(wchar_t) == 4, "a wide character holds a text's length");
    // In characters.
    static constexpr size_t FirstBlock = size_t{1} << 16;
    static constexpr size_t LastBlock = size_t{1} << 24;
    // Moving a block keeps its characters where they are.
    std::vector<LargeVector<wchar_t>> m_Blocks;
    size_t m_Reserved = 0;
    wchar_t* m_Next = nullptr;
    size_t m_Free = 0;
};

}  // namespace Vorpa

#endif
