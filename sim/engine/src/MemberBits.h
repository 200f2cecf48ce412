// Which element numbers a set whose members are kept as a sorted list holds, answered
// without a search: every value written is checked against the sets of its tuple, and a
// search per position is a large share of storing a million values.
#ifndef VORPA_SIM_MEMBER_BITS_H
#define VORPA_SIM_MEMBER_BITS_H

#include <cstdint>
#include <vector>

namespace vorpasim {

// A bit per element number over the span the members cover, with room on both sides so
// that members added one by one at either end rarely rebuild it. Members too sparse for
// such a map (an integer set of a few far-apart numbers) get none: `known` is then false
// and the caller searches its list.
class MemberBits {
  public:
    // Whether the map answers for `element`; `member` is the answer when it does.
    bool known(int element, bool& member) const {
        if (m_Words.empty()) return false;
        const int64_t offset = int64_t{element} - m_First;
        member = offset >= 0 && offset < static_cast<int64_t>(m_Words.size()) * 64 &&
                 ((m_Words[static_cast<size_t>(offset) >> 6] >> (offset & 63)) & 1) != 0;
        return true;
    }

    // Records a new member; false when the map cannot hold it and must be rebuilt.
    bool add(int element) {
        if (m_Words.empty()) return false;
        const int64_t offset = int64_t{element} - m_First;
        if (offset < 0 || offset >= static_cast<int64_t>(m_Words.size()) * 64) return false;
        m_Words[static_cast<size_t>(offset) >> 6] |= uint64_t{1} << (offset & 63);
        return true;
    }

    // Maps `members` (ascending), or nothing when they are too sparse.
    void rebuild(const std::vector<int>& members) {
        m_Words.clear();
        if (members.empty()) return;
        const int64_t span = int64_t{members.back()} - members.front() + 1;
        if (span > 32 * static_cast<int64_t>(members.size()) + 4096) return;
        const int64_t room = span / 2 + 64;
        m_First = members.front() - room;
        m_Words.assign(static_cast<size_t>((span + 2 * room + 63) / 64), 0);
        for (int element : members) add(element);
    }

  private:
    int64_t m_First = 0;
    std::vector<uint64_t> m_Words;
};

}  // namespace vorpasim

#endif
