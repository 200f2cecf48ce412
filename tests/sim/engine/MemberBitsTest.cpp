// The map of a listed set's members (subsets and integer sets), used as the set uses it:
// rebuilt at the first question after a member it could not hold. Checked against a plain
// ordered set with the same members: dense sets, sparse ones, and members added at either
// end, in the middle and far away.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <vector>

#include "MemberBits.h"

namespace simtest {
namespace {

using vorpasim::MemberBits;

class ListedSet {
  public:
    void add(int element) {
        m_Members.insert(std::upper_bound(m_Members.begin(), m_Members.end(), element), element);
        m_Model.insert(element);
        if (!m_Bits.add(element)) m_Stale = true;
    }
    // The map's answer where it gives one, else the list's; both must match the model.
    void expectMembership(int element) {
        if (m_Stale) {
            m_Bits.rebuild(m_Members);
            m_Stale = false;
        }
        bool member = false;
        const bool expected = m_Model.count(element) == 1;
        if (m_Bits.known(element, member)) {
            ASSERT_EQ(member, expected) << "element " << element;
            ++m_Answered;
        }
    }
    void expectMembership(int low, int high) {
        for (int element = low; element <= high; ++element) expectMembership(element);
        for (int element : m_Model) expectMembership(element);
    }
    const std::set<int>& model() const { return m_Model; }
    int answered() const { return m_Answered; }

  private:
    std::vector<int> m_Members;
    std::set<int> m_Model;
    MemberBits m_Bits;
    bool m_Stale = false;
    int m_Answered = 0;
};

TEST(MemberBitsTest, ListedMembersAreFoundAndNoOthersAsMembersComeAndGrow) {
    struct Case {
        const char* name;
        std::vector<int> first;  // members before the first question
        std::vector<int> later;  // members added one at a time between questions
        bool mapped;             // whether the map answers at the end (dense enough)
    };
    std::vector<int> ascending, descending, far;
    for (int i = 0; i < 3000; ++i) ascending.push_back(1000 + 3 * i);
    for (int i = 0; i < 3000; ++i) descending.push_back(50000 - 2 * i);
    for (int i = 0; i < 20; ++i) far.push_back(i * 10000000);
    const std::vector<Case> cases = {
        {"dense, then ascending at the top", {1, 2, 3, 5, 8}, ascending, true},
        {"dense, then descending below", {60000, 60001}, descending, true},
        {"sparse from the start", {-1000000, 5, 2000000}, {7, -3, 1999999}, false},
        {"dense, then far apart", {10, 11, 12}, far, false},
        {"empty at first", {}, {4, 2, 9, 2}, true},
        {"the ends of the ints", {INT_MIN + 1, INT_MAX}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedSet set;
        for (int element : c.first) set.add(element);
        set.expectMembership(-20, 20);
        std::mt19937 random(7);
        for (int element : c.later) {
            set.add(element);
            // A question after some additions and not others.
            if (random() % 3 == 0)
                for (int around : {element - 1, element, element + 1}) set.expectMembership(around);
        }
        set.expectMembership(-20, 20);
        const long long low = *set.model().begin();
        const long long high = *set.model().rbegin();
        if (high - low < 200000)
            set.expectMembership(static_cast<int>(low - 100), static_cast<int>(high + 100));
        for (int extreme : {INT_MIN, INT_MAX}) set.expectMembership(extreme);
        const int before = set.answered();
        set.expectMembership(*set.model().begin());
        EXPECT_EQ(set.answered() > before, c.mapped);
    }
}

}  // namespace
}  // namespace simtest
