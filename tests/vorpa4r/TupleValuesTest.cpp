// The snapshot a write keeps of the texts it replaces, taken from an engine whose reports of
// a text's length cannot all be trusted: every text must come back whole and exact, on both
// engine roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "EngineValues.h"
#include "TextConversion.h"
#include "TupleValues.h"

namespace {

using Vorpa::EngineValues;
using Vorpa::IVorpa;
using Vorpa::StorageType;
using Vorpa::TupleValues;
using Vorpa::Value;

// What an engine may tell in a text record's Length after filling its buffer.
enum class Told { Exact, Nothing, TooShort, TooLong, Negative };

// Every engine call fails, until a stand-in below says otherwise.
class StubEngine : public IVorpa {
  public:
    bool Reload(std::wstring) override { return false; }
    bool IsLibraryLoaded() const override { return true; }
    std::wstring LoadFailure() const override { return {}; }
    bool ReadsValueArrays() override { return false; }
    bool WritesValueArrays() override { return false; }
#define VORPA_STUB(enumerator, operation, symbol, parameters, arguments) \
    int operation parameters override {                                  \
        static_cast<void>(std::forward_as_tuple arguments);              \
        return 0;                                                        \
    }
    VORPA_FUNCTIONS(VORPA_STUB)
#undef VORPA_STUB
};

// Texts at the tuples 1..n of a one-dimensional identifier.
class TextEngine : public StubEngine {
  public:
    TextEngine(std::vector<std::wstring> texts, Told told, bool arrays)
        : m_Texts(std::move(texts)), m_Told(told), m_Arrays(arrays) {}

    std::vector<std::wstring> assigned;
    std::vector<int> assignedLengths;

    bool ReadsValueArrays() override { return m_Arrays; }
    bool WritesValueArrays() override { return m_Arrays; }

  private:
    int fill(int* tuple, VorpaValueW* value) {
        if (m_Next >= m_Texts.size()) return 0;
        const std::wstring& text = m_Texts[m_Next];
        const int capacity = value->Length;
        const int needed = static_cast<int>(text.size()) + 1;
        tuple[0] = static_cast<int>(++m_Next);
        if (needed > capacity) {
            // Cut: the caller asks again with a buffer that fits.
            value->Length = needed;
            return 1;
        }
        std::wmemcpy(value->String, text.c_str(), text.size() + 1);
        switch (m_Told) {
            case Told::Exact:
                value->Length = needed;
                break;
            case Told::Nothing:
                value->Length = capacity;
                break;
            case Told::TooShort:
                value->Length = needed > 1 ? needed - 1 : 0;
                break;
            case Told::TooLong:
                value->Length = std::min(needed + 3, capacity);
                break;
            case Told::Negative:
                value->Length = -7;
                break;
        }
        return 1;
    }

  public:
    int ValueCard(int, int* card) override {
        *card = static_cast<int>(m_Texts.size());
        return 1;
    }
    int ValueResetHandle(int) override {
        m_Next = 0;
        return 1;
    }
    int ValueNextW(int, int* tuple, VorpaValueW* value) override { return fill(tuple, value); }
    int ValueRetrieveW(int, int* tuple, VorpaValueW* value) override {
        const size_t at = static_cast<size_t>(tuple[0] - 1);
        const std::wstring& text = m_Texts.at(at);
        if (static_cast<int>(text.size()) + 1 > value->Length) {
            value->Length = static_cast<int>(text.size()) + 1;
            return 1;
        }
        std::wmemcpy(value->String, text.c_str(), text.size() + 1);
        value->Length = static_cast<int>(text.size()) + 1;
        return 1;
    }
    int ValueNextMultiW(int, int* n, int* tuple, VorpaValueW* values) override {
        int filled = 0;
        while (filled < *n && fill(&tuple[filled], &values[filled])) ++filled;
        *n = filled;
        return 1;
    }
    int ValueAssignW(int, int*, VorpaValueW* value) override {
        assigned.emplace_back(value->String);
        assignedLengths.push_back(value->Length);
        return 1;
    }
    int ValueAssignMultiW(int handle, int n, int* tuple, VorpaValueW* values) override {
        for (int i = 0; i < n; ++i) ValueAssignW(handle, &tuple[i], &values[i]);
        return 1;
    }

  private:
    std::vector<std::wstring> m_Texts;
    Told m_Told;
    bool m_Arrays;
    size_t m_Next = 0;
};

TEST(TupleValues, SnapshotKeepsEveryTextExactWhateverLengthTheEngineTells) {
    // Empty, short, a buffer's capacity and one past it, long, and non-ASCII texts.
    std::vector<std::wstring> texts = {L"",
                                       L"a",
                                       L"Gr\u00f6\u00dfe \U0001F600",
                                       std::wstring(EngineValues::StoreCapacity - 1, L'x'),
                                       std::wstring(EngineValues::StoreCapacity, L'y'),
                                       std::wstring(5000, L'z'),
                                       L"last"};
    // Texts an engine may hold that have no UTF-8, which the snapshot keeps otherwise.
    texts.push_back(std::wstring(L"lone ") + static_cast<wchar_t>(0xD800) + L" surrogate");
    texts.push_back(std::wstring(300, L'y') + static_cast<wchar_t>(0x110000));
    for (bool arrays : {true, false})
        for (Told told :
             {Told::Exact, Told::Nothing, Told::TooShort, Told::TooLong, Told::Negative}) {
            SCOPED_TRACE(testing::Message()
                         << "arrays " << arrays << ", told " << static_cast<int>(told));
            auto engine = std::make_shared<TextEngine>(texts, told, arrays);
            EngineValues values(engine, 1, 1, StorageType::String);
            TupleValues snapshot = TupleValues::takeAll(values);
            ASSERT_EQ(snapshot.size(), texts.size());
            ASSERT_TRUE(snapshot.restoreTo(values, false, snapshot.size()));
            EXPECT_EQ(engine->assigned, texts);
            for (size_t i = 0; i < texts.size(); ++i)
                EXPECT_EQ(engine->assignedLengths.at(i), static_cast<int>(texts[i].size()));
        }
}

// A write hands most texts of a value column on as the UTF-8 R holds, to be decoded a batch
// at a time on their way to the engine: each must arrive whole and exact, among texts held
// wide, across batches and past a batch's room, on both engine roads, and again when the
// same rows are assigned a second time (as a restore does after a refusal).
TEST(TupleValues, TextsHeldAsUtf8ArriveWholeAcrossBatches) {
    const std::vector<std::wstring> pieces = {L"plain", L"Gr\u00f6\u00dfe", L"\u20ac\u20ac",
                                              L"\U0001F600x", L""};
    std::vector<std::wstring> texts;
    // Past the rows of one array call and the characters of one batch's room.
    for (size_t i = 0; i < 9000; ++i) {
        std::wstring text;
        for (size_t k = 0; k < i % 97; ++k) text += pieces[(i + k) % pieces.size()];
        texts.push_back(text);
    }
    texts[4000] = std::wstring(300000, L'\u00e9');  // longer than a batch's room alone
    texts[4001] = L"after the long one";
    std::vector<std::string> utf8;
    for (const std::wstring& text : texts) utf8.push_back(Vorpa::wideToUtf8(text));
    for (bool arrays : {true, false}) {
        SCOPED_TRACE(testing::Message() << "arrays " << arrays);
        auto engine =
            std::make_shared<TextEngine>(std::vector<std::wstring>(), Told::Exact, arrays);
        EngineValues values(engine, 1, 1, StorageType::String);
        TupleValues rows(values);
        for (size_t i = 0; i < texts.size(); ++i) {
            rows.tuples().push_back(static_cast<int>(i + 1));
            VorpaValueW record;
            Value cell;
            cell.TextLength = static_cast<int>(texts[i].size());
            // Every third text held wide, as a column's repeated or converted texts are.
            if (i % 3 == 0) {
                record.String = const_cast<wchar_t*>(texts[i].c_str());
                record.Length = cell.TextLength;
                cell.String = texts[i].c_str();
            } else {
                record.String = nullptr;
                record.Length = cell.TextLength;
                cell.Utf8 = utf8[i].c_str();
            }
            rows.add(record, cell);
        }
        size_t reached = 0;
        ASSERT_TRUE(rows.assignTo(values, reached));
        EXPECT_EQ(reached, texts.size());
        ASSERT_TRUE(rows.restoreTo(values, false, rows.size()));
        ASSERT_EQ(engine->assigned.size(), 2 * texts.size());
        for (size_t i = 0; i < 2 * texts.size(); ++i) {
            const std::wstring& expected = texts[i % texts.size()];
            ASSERT_EQ(engine->assigned[i], expected) << "row " << i;
            ASSERT_EQ(engine->assignedLengths[i], static_cast<int>(expected.size())) << "row " << i;
        }
    }
}

}  // namespace
