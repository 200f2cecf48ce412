// Copies of many wide texts in a few large blocks instead of one allocation each; a copy
// stays where it is until the arena goes.
#ifndef VORPA4R_TEXTARENA_H
#define VORPA4R_TEXTARENA_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
        if (m_Blocks.empty() || m_Free < most + 1) {
            const size_t size = std::max(BlockSize, most + 1);
            m_Blocks.emplace_back(new wchar_t[size]);
            m_Next = m_Blocks.back().get();
            m_Free = size;
        }
        return m_Next;
    }
    const wchar_t* keep(size_t length) {
        wchar_t* text = m_Next;
        text[length] = L'\0';
        m_Next += length + 1;
        m_Free -= length + 1;
        return text;
    }

  private:
    static constexpr size_t BlockSize = 1 << 16;
    std::vector<std::unique_ptr<wchar_t[]>> m_Blocks;
    wchar_t* m_Next = nullptr;
    size_t m_Free = 0;
};

}  // namespace Vorpa

#endif
