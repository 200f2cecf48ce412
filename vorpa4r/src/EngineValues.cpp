/*
 * Reads the stored count and single values, fetching a text a second time when its reported length
 * exceeds the first buffer.
 */
#include "EngineValues.h"

#include "EngineText.h"

namespace Vorpa {

int EngineValues::count() {
    int stored = 0;
    // Given UnknownCount, forEachBatch cannot tell a failed call from the end of the values.
    return m_API->ValueCard(m_Handle, &stored) ? stored : UnknownCount;
}

bool EngineValues::retrieve(int* tuple, VorpaValueW& value, std::vector<wchar_t>& buffer,
                            std::vector<wchar_t>& longText) {
    value.Length = StoreCapacity;
    value.String = buffer.data();
    if (!m_API->ValueRetrieveW(m_Handle, tuple, &value)) return false;
    // A Length of 256, terminator included, still fits; 257 leaves value.String pointing into
    // longText instead of buffer.
    if (m_TextValues && value.Length > StoreCapacity)
        completeText(tuple, value, StoreCapacity, longText);
    else if (m_TextValues)
        textMeasured(value, StoreCapacity);
    return true;
}

void EngineValues::completeText(int* tuple, VorpaValueW& value, int capacity,
                                std::vector<wchar_t>& buffer) {
    const auto retrieve = [&](VorpaValueW& record) {
        return m_API->ValueRetrieveW(m_Handle, tuple, &record) != 0;
    };
    if (!growUntilFits(value, capacity, buffer, retrieve))
        throw VorpaException("MultiDimIdentifier::completeText", m_API);
    // The refetched text is bounded by the buffer's present size, not by the first fetch's
    // capacity.
    textMeasured(value, buffer.size());
}

}  // namespace Vorpa
