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
        if (m_Blocks.empty() || m_Free < length + 1) {
            const size_t size = std::max(BlockSize, length + 1);
            m_Blocks.emplace_back(new wchar_t[size]);
            m_Next = m_Blocks.back().get();
            m_Free = size;
        }
        wchar_t* copy = m_Next;
        std::memcpy(copy, text, length * sizeof(wchar_t));
        copy[length] = L'\0';
        m_Next += length + 1;
        m_Free -= length + 1;
        return copy;
    }

    const wchar_t* add(const std::wstring& text) { return add(text.data(), text.size()); }

  private:
    static constexpr size_t BlockSize = 1 << 16;
    std::vector<std::unique_ptr<wchar_t[]>> m_Blocks;
    wchar_t* m_Next = nullptr;
    size_t m_Free = 0;
};

}  // namespace Vorpa

#endif
