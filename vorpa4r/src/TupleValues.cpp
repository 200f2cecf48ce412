/*
 * Gathers an identifier's values into compact rows, either all of them or those at given tuples,
 * and sends rows to the engine in batches. Tuples, values and, for texts, lengths lie in parallel
 * arrays, so a row must be added to or moved in all of them together. Texts read from the engine
 * are copied, as UTF-8 where possible. On the way back, decodeBatch picks a batch's rows and makes
 * room, and unpack then decodes each text into it.
 */
#include "TupleValues.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "TupleOrder.h"

namespace Vorpa {

TupleValues TupleValues::takeAll(EngineValues& engine) {
    TupleValues snapshot(engine);
    const int stored = engine.count();
    if (stored == 0) return snapshot;
    if (!engine.reset()) throw engine.failure("MultiDimIdentifier::takeSnapshot");
    // A negative count reserves nothing: as size_t it would ask for a huge number of rows.
    if (stored > 0) snapshot.reserve(static_cast<size_t>(stored));
    engine.forEachBatch([&](const int* tuples, const VorpaValueW* values,
                            size_t count) { snapshot.keepAll(tuples, values, count); },
                        stored);
    // Putting the texts back, when a write fails, must not need memory that may be gone.
    snapshot.makeRoomForLargestBatch();
    return snapshot;
}

TupleValues TupleValues::takeAt(EngineValues& engine, const TupleValues& rows) {
    TupleValues snapshot(engine);
    const size_t n = snapshot.m_Dimension;
    snapshot.m_Tuples = rows.m_Tuples;
    snapshot.m_Values.reserve(rows.size());
    std::vector<wchar_t> buffer(EngineValues::StoreCapacity);
    std::vector<wchar_t> longText;
    for (size_t r = 0; r < rows.size(); ++r) {
        VorpaValueW value;
        if (!engine.retrieve(&snapshot.m_Tuples[r * n], value, buffer, longText))
            throw engine.failure("MultiDimIdentifier::takeSnapshotOf");
        // Kept before the next retrieve, which reuses both buffers and would overwrite the text.
        snapshot.keepValue(value);
    }
    snapshot.makeRoomForLargestBatch();
    return snapshot;
}

void TupleValues::reserve(size_t rows) {
    m_Tuples.reserve(rows * m_Dimension);
    m_Values.reserve(rows);
    if (m_Storage == StorageType::String) m_TextLengths.reserve(rows);
}

void TupleValues::keepAll(const int* tuples, const VorpaValueW* values, size_t count) {
    m_Tuples.insert(m_Tuples.end(), tuples, tuples + count * m_Dimension);
    if (m_Storage == StorageType::String) {
        for (size_t i = 0; i < count; ++i) keepValue(values[i]);
        return;
    }
    withRecordField(m_Storage, [&](auto field) {
        for (size_t i = 0; i < count; ++i)
            m_Values.push_back(CompactValue::of(field.of(values[i])));
    });
}

void TupleValues::keepValue(const VorpaValueW& value) {
    if (m_Storage != StorageType::String) return add(value);
    // Length here counts one more than the characters to copy, so it must be at least 1: a Length
    // of 6 keeps 5.
    const auto length = static_cast<size_t>(value.Length - 1);
    // As UTF-8, decoded again only should the texts be put back; a text that has none
    // stays wide.
    if (const char* utf8 = m_EncodedCopies.add(value.String, length)) {
        m_Values.push_back(CompactValue::of(utf8));
        // The length counts wide characters, not UTF-8 bytes; 5 is kept as 2^31 + 5.
        m_TextLengths.push_back(static_cast<uint32_t>(length) | Encoded);
        return;
    }
    m_Values.push_back(CompactValue::of(m_TextCopies.add(value.String, length)));
    m_TextLengths.push_back(static_cast<uint32_t>(length));
}

void TupleValues::sortByTuple() {
    const bool intValues = m_Storage == StorageType::Integer || m_Storage == StorageType::Element;
    // Each length moves with its text, since it also carries the mark that tells unpack which kind
    // of pointer the row holds.
    arrangeTuples(m_Tuples, m_Dimension, m_Values, intValues,
                  m_Storage == StorageType::String ? &m_TextLengths : nullptr);
}

// Wide texts need no room and are only counted. With rooms of 200000 and 100000, the second would
// pass the limit of 262144, so the batch ends after one row.
size_t TupleValues::decodeBatch(size_t first, size_t most) {
    if (m_Storage != StorageType::String) return most;
    size_t characters = 0;
    size_t rows = 0;
    for (; rows < most; ++rows) {
        const uint32_t told = m_TextLengths[first + rows];
        if ((told & Encoded) == 0) continue;
        const size_t room = (told & ~Encoded) + 1;
        // A text longer than a batch's room goes alone.
        if (rows > 0 && characters + room > DecodedBatchCharacters) break;
        characters += room;
    }
    makeDecodedRoom(characters);
    // unpack fills the room from its start again, over the previous batch's texts.
    m_DecodedUsed = 0;
    return rows;
}

void TupleValues::makeDecodedRoom(size_t characters) {
    if (characters <= m_DecodedRoom) return;
    // The old room goes before the new is made, so that both are never held at once.
    m_Decoded.reset();
    m_Decoded.reset(new wchar_t[characters]);
    m_DecodedRoom = characters;
}

void TupleValues::makeRoomForLargestBatch() {
    if (m_Storage != StorageType::String) return;
    size_t longest = 0;
    size_t total = 0;
    for (const uint32_t told : m_TextLengths)
        if ((told & Encoded) != 0) {
            const size_t room = (told & ~Encoded) + 1;
            longest = std::max(longest, room);
            total += room;
        }
    // Rooms of 100000, 200000 and 50000 give 262144, the batch limit; a single text needing 300000
    // gives 300000, and a few short ones just their total.
    makeDecodedRoom(std::min(total, std::max(DecodedBatchCharacters, longest)));
}

bool TupleValues::assignTo(EngineValues& engine, size_t& reached) {
    // Made before the first value goes: running out of memory midway would leave the write
    // half done with no refusal to restore on.
    makeRoomForLargestBatch();
    return engine.assignAll(
        m_Tuples, size(), [&](size_t r) { return unpack(r); },
        [&](size_t first, size_t most) { return decodeBatch(first, most); }, false, reached);
}

bool TupleValues::restoreTo(EngineValues& engine, bool emptyFirst, size_t count) noexcept {
    // A failure to empty is remembered, but the values are assigned all the same.
    bool restored = !emptyFirst || engine.empty();
    size_t reached = 0;
    try {
        restored &= engine.assignAll(
            m_Tuples, std::min(count, size()), [&](size_t r) { return unpack(r); },
            [&](size_t first, size_t most) { return decodeBatch(first, most); }, true, reached);
    } catch (const std::bad_alloc&) {
        // No memory left for a batch: the values already back stay.
        restored = false;
    }
    return restored;
}

}  // namespace Vorpa
