// Copies of many texts as UTF-8, in a few large blocks (ArenaBlocks.h) instead of one
// allocation each. A write keeps the texts it replaces so: they are put back only should the
// engine refuse a value, and mostly they are ASCII, which UTF-8 keeps in a quarter of the
// memory that wide text takes.
#ifndef VORPA4R_UTF8ARENA_H
#define VORPA4R_UTF8ARENA_H

#include <stdexcept>

#include "ArenaBlocks.h"
#include "TextConversion.h"

namespace Vorpa {

class Utf8Arena {
  public:
    // A copy of `length` characters of text as UTF-8, or null where a character is no
    // Unicode scalar value and has no UTF-8 (the caller keeps that text as it is).
    const char* add(const wchar_t* text, size_t length) {
        char* room = m_Blocks.room(4 * length);
        try {
            m_Blocks.keep(wideToUtf8At(text, length, room));
            return room;
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }

  private:
    // In bytes.
    ArenaBlocks<char, size_t{1} << 18, size_t{1} << 26> m_Blocks;
};

}  // namespace Vorpa

#endif
