// The blocks behind an arena of texts: room at the end of the last block, and a new block,
// as large as all before it up to a limit, when a text does not fit. A block never moves, so
// a text stays where it was put until the arena goes; large blocks come in huge pages and are
// reused by the next write (LargeBuffer.h) instead of being faulted in a small page at a time.
#ifndef VORPA4R_ARENABLOCKS_H
#define VORPA4R_ARENABLOCKS_H

#include <algorithm>
#include <vector>

#include "LargeBuffer.h"

namespace Vorpa {

template <typename Char, size_t FirstBlock, size_t LastBlock>
class ArenaBlocks {
  public:
    ArenaBlocks() = default;
    ArenaBlocks(const ArenaBlocks&) = delete;
    ArenaBlocks& operator=(const ArenaBlocks&) = delete;
    ArenaBlocks(ArenaBlocks&&) = default;
    ArenaBlocks& operator=(ArenaBlocks&&) = default;

    // Room for `most` characters at the arena's end.
    Char* room(size_t most) {
        if (m_Blocks.empty() || m_Free < most) {
            const size_t size = std::max(std::clamp(m_Reserved, FirstBlock, LastBlock), most);
            m_Blocks.emplace_back(size);
            m_Reserved += size;
            m_Next = m_Blocks.back().data();
            m_Free = size;
        }
        return m_Next;
    }
    // Keeps `used` characters of the room; anything added meanwhile takes the rest.
    void keep(size_t used) {
        m_Next += used;
        m_Free -= used;
    }

  private:
    // Moving a block keeps its characters where they are.
    std::vector<LargeVector<Char>> m_Blocks;
    size_t m_Reserved = 0;
    Char* m_Next = nullptr;
    size_t m_Free = 0;
};

}  // namespace Vorpa

#endif
