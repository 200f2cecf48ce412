// Values at tuples of one identifier, held compactly until they go to the engine: the rows a
// write assigns, and the snapshot of the values those rows replace, which a write that the
// engine refuses part of puts back.
#ifndef VORPA4R_TUPLEVALUES_H
#define VORPA4R_TUPLEVALUES_H

#include <cstdint>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CompactValue.h"
#include "EngineTypes.h"
#include "EngineValues.h"
#include "LargeBuffer.h"
#include "TextArena.h"
#include "TextConversion.h"
#include "Utf8Arena.h"
#include "Value.h"
#include "ValueRecord.h"

namespace Vorpa {

class TupleValues {
  public:
    // No values yet, for the identifier that `engine` reaches.
    explicit TupleValues(const EngineValues& engine)
        : m_Dimension(engine.dimension()), m_Storage(engine.storage()) {}

    // Every value the identifier stores, in the engine's order.
    static TupleValues takeAll(EngineValues& engine);
    // The values stored at the tuples of `rows`, the default where none is.
    static TupleValues takeAt(EngineValues& engine, const TupleValues& rows);

    void reserve(size_t rows);
    // A row is added as its tuple, appended to tuples(), then its value. A text value is not
    // copied: it must stay where it is until the values have gone to the engine.
    TupleBuffer& tuples() { return m_Tuples; }
    void add(const VorpaValueW& value) {
        m_Values.push_back(pack(value));
        if (m_Storage == StorageType::String) m_TextLengths.push_back(lengthOf(value));
    }
    // The same, where the cell that `value` was converted from may hold its text as UTF-8
    // (Value::Utf8): that text is decoded as its batch goes to the engine, and must stay
    // where it is until then.
    void add(const VorpaValueW& value, const Value& cell) {
        if (cell.Utf8 == nullptr) return add(value);
        if (m_Storage != StorageType::String || cell.TextLength < 0)
            throw std::logic_error("a text cell for values that are no texts");
        m_Values.push_back(CompactValue::of(cell.Utf8));
        m_TextLengths.push_back(static_cast<uint32_t>(cell.TextLength) | Encoded);
    }
    size_t size() const { return m_Values.size(); }
    // Puts the rows in ascending tuple order, as the engine stores them, so that it appends
    // instead of searching for each value's place; rows with equal tuples keep their order.
    void sortByTuple();

    // Assigns the values in order; false, and no more assigned, when the engine refused one.
    // `reached` tells how many of the first rows the engine may have taken.
    bool assignTo(EngineValues& engine, size_t& reached);
    // Assigns the first `count` values again after a write failed, into an emptied
    // identifier if `emptyFirst`. Best effort, past any value the engine refuses: false when
    // one was refused or memory ran out, so that the caller can say the identifier is not as
    // it was.
    bool restoreTo(EngineValues& engine, bool emptyFirst, size_t count) noexcept;

  private:
    CompactValue pack(const VorpaValueW& value) const {
        return withRecordField(m_Storage,
                               [&](auto field) { return CompactValue::of(field.of(value)); });
    }
    // A row's record; a text held as UTF-8 is decoded into the batch's room (decodeBatch).
    VorpaValueW unpack(size_t row) {
        if (m_Storage == StorageType::String) {
            VorpaValueW value;
            const uint32_t told = m_TextLengths[row];
            if ((told & Encoded) == 0) {
                RecordField<const wchar_t*>::put(value, m_Values[row].as<const wchar_t*>(),
                                                 static_cast<int>(told));
                return value;
            }
            const size_t length = told & ~Encoded;
            wchar_t* text = m_Decoded.get() + m_DecodedUsed;
            utf8ToWideCounted(m_Values[row].as<const char*>(), length, text);
            text[length] = L'\0';
            m_DecodedUsed += length + 1;
            RecordField<const wchar_t*>::put(value, text, static_cast<int>(length));
            return value;
        }
        return withRecordField(m_Storage, [&](auto field) {
            VorpaValueW value;
            field.put(value, m_Values[row].as<typename decltype(field)::Type>());
            return value;
        });
    }
    // A text's length as its record tells it: the write's cells give their texts' lengths,
    // and the engine's records are measured (EngineValues).
    static uint32_t lengthOf(const VorpaValueW& value) {
        return value.Length > 0 ? static_cast<uint32_t>(value.Length)
                                : static_cast<uint32_t>(std::wcslen(value.String));
    }
    // Adds rows read from the engine, with copies of their texts, as long as their records
    // tell (EngineValues measures them): the engine's buffers are reused.
    void keepAll(const int* tuples, const VorpaValueW* values, size_t count);
    void keepValue(const VorpaValueW& value);
    // How many of at most `most` rows from `first` on go to the engine as one batch, with
    // room made for the texts among them that are decoded on the way.
    size_t decodeBatch(size_t first, size_t most);
    void makeDecodedRoom(size_t characters);
    // Room for the largest batch of texts held as UTF-8.
    void makeRoomForLargestBatch();

    size_t m_Dimension;
    StorageType m_Storage;
    TupleBuffer m_Tuples;  // m_Dimension entries per value
    LargeVector<CompactValue> m_Values;
    // Of text values, each row's: measuring a million texts again as they go to the engine
    // took a seventh of a write of long texts.
    LargeVector<uint32_t> m_TextLengths;
    // Marks a length whose text is UTF-8, a cell's (add) or a snapshot's copy (keepValue),
    // not a wide text. R's strings and the engine's are shorter than 2^31, so no length
    // reaches it.
    static constexpr uint32_t Encoded = uint32_t{1} << 31;
    Utf8Arena m_EncodedCopies;  // of the texts a snapshot keeps
    TextArena m_TextCopies;     // of those that have no UTF-8
    // The decoded texts of one batch: a million long texts decoded at once took four bytes a
    // character, fresh memory the kernel had to clear, where a batch's reused room stays in
    // the cache on its way to the engine.
    static constexpr size_t DecodedBatchCharacters = size_t{1} << 18;
    std::unique_ptr<wchar_t[]> m_Decoded;
    size_t m_DecodedRoom = 0;
    size_t m_DecodedUsed = 0;
};

}  // namespace Vorpa

#endif
