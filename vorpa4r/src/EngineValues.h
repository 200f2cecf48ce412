// One identifier's values as the engine's calls reach them: read in the engine's order,
// fetched at a tuple, assigned. Values move in batches where the engine takes arrays and one
// call per value where it does not.
#ifndef VORPA4R_ENGINEVALUES_H
#define VORPA4R_ENGINEVALUES_H

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "EngineTypes.h"
#include "IVorpa.h"
#include "LargeBuffer.h"
#include "ValueRecord.h"
#include "VorpaException.h"

namespace Vorpa {

class EngineValues {
  public:
    // The characters a text value is first fetched with.
    static constexpr int StoreCapacity = 256;
    // A count of stored values that the engine did not report.
    static constexpr int UnknownCount = -1;

    // Values at tuples of `dimension` element numbers, stored as `storage` says.
    EngineValues(std::shared_ptr<IVorpa> api, int handle, size_t dimension, StorageType storage)
        : m_API(std::move(api)),
          m_Handle(handle),
          m_Dimension(dimension),
          m_Storage(storage),
          m_TextValues(storage == StorageType::String) {}

    size_t dimension() const { return m_Dimension; }
    StorageType storage() const { return m_Storage; }

    // The number of stored values, or UnknownCount where the engine does not report it.
    int count();
    // Starts forEachBatch at the first stored value; false when the engine refused.
    bool reset() { return m_API->ValueResetHandle(m_Handle) != 0; }
    // Removes every stored value; false when the engine refused.
    bool empty() { return m_API->IdentifierEmpty(m_Handle) != 0; }
    // The failure of the last engine call, `where` naming the caller.
    VorpaException failure(std::string where) const {
        return VorpaException(std::move(where), m_API);
    }
    // Calls visitBatch(tuples, values, count) for every stored value in the engine's order,
    // `count` values a call, tuple i at tuples[i * dimension], each text whole, its Length
    // its characters and terminator (see textMeasured); `stored` is count(). The caller has
    // reset the engine's handle. Throws where the engine fails to hand out a value before all
    // that count() reported are out.
    template <class VisitBatch>
    void forEachBatch(VisitBatch visitBatch, int stored);
    // Fetches the value at `tuple`, a text whole and measured as forEachBatch's: into `buffer`
    // (StoreCapacity characters), or `longText` where it does not fit. False when the engine
    // refused.
    bool retrieve(int* tuple, VorpaValueW& value, std::vector<wchar_t>& buffer,
                  std::vector<wchar_t>& longText);
    // Fetches a string value again, with a buffer that fits, when the first fetch was cut.
    void completeText(int* tuple, VorpaValueW& value, int capacity, std::vector<wchar_t>& buffer);
    // Assigns count values, tuple r at tuples[r * dimension] and value valueAt(r), in order.
    // Rows go in batches: batchFrom(first, most) tells how many of at most `most` rows from
    // `first` on make the next one (one at least), before valueAt is asked for any of them;
    // a value valueAt gives must stay valid until the batch is assigned. False when the
    // engine refused a value; it stops there unless pastRefusals. `reached` tells how many
    // of the first values the engine may have taken: count, or up to the end of the batch
    // where it stopped.
    template <class ValueAt, class BatchFrom>
    bool assignAll(TupleBuffer& tuples, size_t count, ValueAt valueAt, BatchFrom batchFrom,
                   bool pastRefusals, size_t& reached);

  private:
    // The engine tells a text's length with the text (characters and terminator), which a
    // write's snapshot keeps and hands back instead of measuring a million texts twice. A
    // length is taken only where it ends at a terminator, within the buffer of `capacity`
    // characters, that follows a character: an engine that leaves the capacity there, or
    // tells more, has its text measured, up to the buffer's end.
    static void textMeasured(VorpaValueW& value, size_t capacity) {
        const size_t told = value.Length > 0 ? static_cast<size_t>(value.Length) : 0;
        const wchar_t* text = value.String;
        if (told > 0 && told <= capacity && text[told - 1] == L'\0' &&
            (told == 1 || text[told - 2] != L'\0'))
            return;
        value.Length = static_cast<int>(wcsnlen(text, capacity)) + 1;
    }

    // Values per call of the engine's array functions.
    static constexpr int NumberBatch = 8192;
    static constexpr int TextBatch = 1024;
    // The characters of a batch's text buffers together, once long texts have made them
    // larger than StoreCapacity each: fewer values a call rather than more memory.
    static constexpr size_t TextBatchCharacters = size_t{1} << 20;

    template <class VisitBatch>
    void forEachInBatches(VisitBatch visitBatch, int stored);

    std::shared_ptr<IVorpa> m_API;
    int m_Handle;
    size_t m_Dimension;
    StorageType m_Storage;
    bool m_TextValues;
};

template <class VisitBatch>
void EngineValues::forEachBatch(VisitBatch visitBatch, int stored) {
    if (m_API->ReadsValueArrays()) {
        forEachInBatches(visitBatch, stored);
        return;
    }
    // One value a call; numbers are handed on in batches all the same, so that a read's
    // columns take a batch at a time, as on the array road, instead of a row at a time. A
    // text has the one buffer, and goes on alone.
    const size_t n = m_Dimension;
    const size_t batch = m_TextValues             ? 1
                         : stored == UnknownCount ? size_t{NumberBatch}
                                                  : std::min<size_t>(NumberBatch, stored + 1);
    // The text buffer grows to the longest text so far, as on the array road: each text
    // longer than it costs a second call.
    size_t capacity = StoreCapacity;
    std::vector<wchar_t> buffer(capacity);
    std::vector<wchar_t> longText;
    std::vector<int> tuples(batch * std::max<size_t>(n, 1), 0);
    std::vector<VorpaValueW> values(batch);
    size_t filled = 0;
    size_t delivered = 0;
    for (;;) {
        int* tuple = &tuples[filled * n];
        // Each call is given the tuple the one before gave, as when one tuple served them all.
        if (filled > 0) std::copy_n(tuple - n, n, tuple);
        VorpaValueW& value = values[filled];
        // The capacity goes in before every call: a number read into the record overwrites
        // it, and a long text must not shorten the capacity for the texts after it.
        value.Length = static_cast<int>(capacity);
        value.String = buffer.data();
        if (!m_API->ValueNextW(m_Handle, tuple, &value)) {
            // 0 both ends the values and reports a failure: before every value the engine
            // counted is out, it can only be the failure.
            if (stored != UnknownCount && delivered < static_cast<size_t>(stored))
                throw failure("EngineValues::forEachBatch::ValueNextW");
            break;
        }
        ++delivered;
        size_t longest = 0;
        if (m_TextValues && value.Length > static_cast<int>(capacity)) {
            longest = static_cast<size_t>(value.Length);
            completeText(tuple, value, static_cast<int>(capacity), longText);
        } else if (m_TextValues) {
            textMeasured(value, capacity);
        }
        if (++filled < batch) continue;  // numbers only: a text goes alone
        visitBatch(tuples.data(), values.data(), filled);
        std::copy_n(&tuples[(batch - 1) * n], n, tuples.data());
        filled = 0;
        // The text handed on, its buffer may go.
        if (longest > capacity && capacity < TextBatchCharacters) {
            capacity = std::min(std::max(longest, 2 * capacity), TextBatchCharacters);
            buffer.assign(capacity, L'\0');
        }
    }
    if (filled > 0) visitBatch(tuples.data(), values.data(), filled);
}

template <class VisitBatch>
void EngineValues::forEachInBatches(VisitBatch visitBatch, int stored) {
    const size_t n = m_Dimension;
    // Texts need a buffer per record, so their batches are smaller; a few values get
    // arrays of their size, not a full batch.
    const int fullBatch = m_TextValues ? TextBatch : NumberBatch;
    int batch = stored == UnknownCount ? fullBatch : std::min(fullBatch, stored + 1);
    // A text longer than its buffer costs a call of its own to fetch whole. Where one comes,
    // more like it usually follow (a column of descriptions, not one odd value): the buffers
    // of the batches after it are as long as the longest text so far, up to a bound, so that
    // 10^5 texts of 1,000 characters take a hundred calls instead of 10^5 more.
    size_t capacity = StoreCapacity;
    std::vector<wchar_t> buffers(m_TextValues ? static_cast<size_t>(batch) * capacity : 0);
    std::vector<wchar_t> longText;
    std::vector<int> tuples(static_cast<size_t>(batch) * std::max<size_t>(n, 1), 0);
    std::vector<VorpaValueW> values(static_cast<size_t>(batch));
    size_t delivered = 0;
    for (;;) {
        if (m_TextValues)
            for (int i = 0; i < batch; ++i) {
                values[i].Length = static_cast<int>(capacity);
                values[i].String = &buffers[static_cast<size_t>(i) * capacity];
            }
        int count = batch;
        if (!m_API->ValueNextMultiW(m_Handle, &count, tuples.data(), values.data())) {
            // The values end with a count of 0. An engine may end them with a 0 result too, as
            // it does one value a call; before every value it counted is out, that is a
            // failure, and the values read so far are not all of them.
            if (stored != UnknownCount && delivered < static_cast<size_t>(stored))
                throw failure("EngineValues::forEachBatch::ValueNextMultiW");
            break;
        }
        if (count <= 0) break;
        const size_t got = static_cast<size_t>(std::min(count, batch));
        delivered += got;
        // A text too long for its buffer is fetched whole into the one long buffer, and
        // handed on before the next such text replaces it.
        size_t first = 0;
        size_t longest = 0;
        for (size_t i = 0; i < got; ++i) {
            if (!m_TextValues) break;
            if (values[i].Length <= static_cast<int>(capacity)) {
                textMeasured(values[i], capacity);
                continue;
            }
            longest = std::max(longest, static_cast<size_t>(values[i].Length));
            if (i > first) visitBatch(&tuples[first * n], &values[first], i - first);
            completeText(&tuples[i * n], values[i], static_cast<int>(capacity), longText);
            visitBatch(&tuples[i * n], &values[i], size_t{1});
            first = i + 1;
        }
        if (got > first) visitBatch(&tuples[first * n], &values[first], got - first);
        if (longest > capacity && capacity < TextBatchCharacters) {
            capacity = std::min(std::max(longest, 2 * capacity), TextBatchCharacters);
            batch = std::max(1, std::min(batch, static_cast<int>(TextBatchCharacters / capacity)));
            buffers.assign(static_cast<size_t>(batch) * capacity, L'\0');
        }
    }
}

template <class ValueAt, class BatchFrom>
bool EngineValues::assignAll(TupleBuffer& tuples, size_t count, ValueAt valueAt,
                             BatchFrom batchFrom, bool pastRefusals, size_t& reached) {
    const size_t n = m_Dimension;
    bool allTaken = true;
    reached = count;
    const auto assignOneByOne = [&](size_t first, size_t end) {
        for (size_t r = first; r < end;) {
            const size_t batchEnd = r + batchFrom(r, std::min<size_t>(end - r, NumberBatch));
            for (; r < batchEnd; ++r) {
                VorpaValueW value = valueAt(r);
                if (!m_API->ValueAssignW(m_Handle, &tuples[r * n], &value)) {
                    allTaken = false;
                    if (!pastRefusals) {
                        reached = r + 1;
                        return;
                    }
                }
            }
        }
    };
    if (!m_API->WritesValueArrays()) {
        assignOneByOne(0, count);
        return allTaken;
    }
    std::vector<VorpaValueW> values(std::min<size_t>(count, NumberBatch));
    for (size_t first = 0; first < count;) {
        const size_t size = batchFrom(first, std::min(values.size(), count - first));
        for (size_t i = 0; i < size; ++i) values[i] = valueAt(first + i);
        if (!m_API->ValueAssignMultiW(m_Handle, static_cast<int>(size), &tuples[first * n],
                                      values.data())) {
            if (!pastRefusals) {
                reached = first + size;
                return false;
            }
            // The engine stopped at a value it refused; the rest of the batch goes in singly.
            assignOneByOne(first, first + size);
        }
        first += size;
    }
    return allTaken;
}

}  // namespace Vorpa

#endif
