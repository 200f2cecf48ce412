// Copies of many wide texts in a few large blocks (ArenaBlocks.h) instead of one allocation
// each: a million texts fill a handful of blocks.
#ifndef VORPA4R_TEXTARENA_H
#define VORPA4R_TEXTARENA_H

#include <cstring>
#include <string>

#include "ArenaBlocks.h"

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
    wchar_t* room(size_t most) { return m_Blocks.room(most + Overhead) + 1; }
    const wchar_t* keep(size_t length) {
        wchar_t* text = m_Blocks.room(length + Overhead) + 1;
        text[-1] = static_cast<wchar_t>(length);
        text[length] = L'\0';
        m_Blocks.keep(length + Overhead);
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
    ArenaBlocks<wchar_t, size_t{1} << 16, size_t{1} << 24> m_Blocks;
};

}  // namespace Vorpa

#endif
