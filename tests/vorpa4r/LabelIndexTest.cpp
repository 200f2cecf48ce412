#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <unordered_map>

#include "LabelIndex.h"

namespace {

using Vorpa::LabelIndex;

// The index against a standard map over the same labels: texts of every length from empty
// on, texts that are prefixes of others, and enough of them for slots to be probed past.
TEST(LabelIndex, FindsWhatWasAddedAndNothingElse) {
    std::mt19937 random(20261217);
    std::deque<std::wstring> kept;  // the index holds views of these
    std::unordered_map<std::wstring, LabelIndex::Entry> expected;
    LabelIndex index;
    EXPECT_EQ(index.find(L"anything"), nullptr);
    index.prefetchSlot(1);  // harmless before the first label
    index.prefetchText(1);
    for (int i = 0; i < 50000; ++i) {
        std::wstring label(random() % 12, L'a');
        for (wchar_t& c : label) c = static_cast<wchar_t>(L'a' + random() % 3);
        if (i % 7 == 0) label += L"\u00df\u20ac";
        if (expected.count(label)) continue;
        const LabelIndex::Entry entry{static_cast<int>(kept.size()), i - 25000};
        index.add(kept.emplace_back(label), entry);
        expected.emplace(label, entry);
    }
    ASSERT_EQ(index.size(), expected.size());
    for (const auto& [label, entry] : expected) {
        // Looked up through a copy: the index compares texts, not addresses.
        const std::wstring copy = label;
        const LabelIndex::Entry* found = index.find(copy);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, entry.id);
        EXPECT_EQ(found->offset, entry.offset);
    }
    for (const wchar_t* absent : {L"d", L"aaaaaaaaaaaaa", L"\u00df", L"abcabcabcabcabc"})
        EXPECT_EQ(index.find(absent), nullptr) << "label of length " << std::wcslen(absent);
}

TEST(LabelIndex, AnEntryFoundCanBeChangedAndClearForgetsAll) {
    std::deque<std::wstring> kept{L"", L"x", L"xy"};
    LabelIndex index;
    index.reserve(1000);
    for (int id = 0; id < 3; ++id) index.add(kept[id], {id, 10 * id});
    ASSERT_NE(index.find(L""), nullptr);
    index.find(L"x")->offset = 99;
    EXPECT_EQ(index.find(L"x")->offset, 99);
    EXPECT_EQ(index.find(L"xy")->id, 2);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find(L"x"), nullptr);
    index.add(kept[1], {0, 1});
    EXPECT_EQ(index.find(L"x")->offset, 1);
}

}  // namespace
