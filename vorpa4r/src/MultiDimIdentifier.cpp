#include "MultiDimIdentifier.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "ColumnNames.h"
#include "EngineText.h"
#include "TextConversion.h"
#include "TupleOrder.h"
#include "VorpaException.h"

namespace Vorpa {

namespace {
const int StoreCapacity = 256;
const int TransferCapacity = 300;
// Values per call of the engine's array functions.
const int NumberBatch = 8192;
const int TextBatch = 1024;
// A count of stored values that the engine did not report.
const int UnknownCount = -1;

std::unique_ptr<ColumnBase> setColumn(const std::shared_ptr<SetIdentifier>& set,
                                      const char* unknownType) {
    switch (set->getType()) {
        case SetIdentifier::STRING:
            return ColumnFactory::getSetStringColumn(set->getIdentifierName(), set);
        case SetIdentifier::INTEGER:
            return ColumnFactory::getSetIntegerColumn(set->getIdentifierName(), set);
    }
    throw std::runtime_error(unknownType);
}
}  // namespace

MultiDimIdentifier::MultiDimIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                                       std::shared_ptr<IVorpa> api, int handle,
                                       std::vector<std::shared_ptr<SetIdentifier>> domain,
                                       StorageType storageType,
                                       std::shared_ptr<SetIdentifier> range)
    : BaseIdentifier(std::move(identifierName), std::move(identifierPrefix), std::move(api),
                     handle),
      m_Domain(std::move(domain)),
      m_StorageType(storageType),
      m_Range(std::move(range)) {
    setupColumns();
}

void MultiDimIdentifier::setupColumns() {
    for (auto& set : m_Domain) m_Columns.push_back(setColumn(set, "unknown set type"));
    switch (m_StorageType) {
        case STRING:
            m_Value = ColumnFactory::getStringColumn(m_IdentifierName);
            return;
        case INTEGER:
            m_Value = ColumnFactory::getIntegerColumn(m_IdentifierName);
            return;
        case DOUBLE:
            m_Value = ColumnFactory::getDoubleColumn(m_IdentifierName);
            return;
        case ELEMENT:
            if (!m_Range) throw std::runtime_error("unknown range set type");
            m_Value = setColumn(m_Range, "unknown range set type");
            return;
    }
    throw std::runtime_error("unknown storage type");
}

void MultiDimIdentifier::setupTableColumns(IDataTable* dt) {
    std::vector<std::wstring> names;
    std::vector<ValueType> types;
    std::vector<bool> holdsLabels;
    for (auto& column : m_Columns) {
        names.push_back(column->getName());
        types.push_back(column->getType());
        holdsLabels.push_back(column->holdsLabels());
    }
    names.push_back(m_Value->getName());
    types.push_back(m_Value->getType());
    holdsLabels.push_back(m_Value->holdsLabels());
    dt->setupColumns(names, types, holdsLabels);
}

void MultiDimIdentifier::setModeForNewElements(int mode) {
    modeForUnknownElements = mode;
    // Sets outlive the call in the space's cache: the range set must not keep the mode an
    // earlier write gave it as a domain set. Where it is a domain set too, that mode wins.
    if (m_Range) m_Range->setModeForUnknownElements(0);
    for (auto& set : m_Domain) set->setModeForUnknownElements(mode);
}

void MultiDimIdentifier::completeText(int* tuple, VorpaValueW& value, int capacity,
                                      std::vector<wchar_t>& buffer) {
    const auto retrieve = [&](VorpaValueW& record) {
        return m_API->ValueRetrieveW(m_Handle, tuple, &record) != 0;
    };
    if (!growUntilFits(value, capacity, buffer, retrieve))
        throw VorpaException("MultiDimIdentifier::completeText", m_API);
}

template <class Visit>
void MultiDimIdentifier::forEachStoredValue(Visit visit, int stored) {
    if (m_API->ReadsValueArrays()) {
        forEachStoredValueInBatches(visit, stored);
        return;
    }
    std::vector<wchar_t> buffer(StoreCapacity);
    std::vector<wchar_t> longText;
    std::vector<int> tuple(getDimension(), 0);
    const bool textValues = m_StorageType == STRING;
    VorpaValueW value;
    for (;;) {
        // The capacity goes in before every call: a number read into the record overwrites
        // it, and a long text must not shorten the capacity for the texts after it.
        value.Length = StoreCapacity;
        value.String = buffer.data();
        if (!m_API->ValueNextW(m_Handle, tuple.data(), &value)) break;
        if (textValues && value.Length > StoreCapacity)
            completeText(tuple.data(), value, StoreCapacity, longText);
        visit(tuple.data(), value);
    }
}

template <class Visit>
void MultiDimIdentifier::forEachStoredValueInBatches(Visit visit, int stored) {
    const size_t n = getDimension();
    const bool textValues = m_StorageType == STRING;
    // Texts need a buffer per record, so their batches are smaller; a few values get
    // arrays of their size, not a full batch.
    const int fullBatch = textValues ? TextBatch : NumberBatch;
    const int batch = stored == UnknownCount ? fullBatch : std::min(fullBatch, stored + 1);
    std::vector<wchar_t> buffers(textValues ? static_cast<size_t>(batch) * StoreCapacity : 0);
    std::vector<wchar_t> longText;
    std::vector<int> tuples(static_cast<size_t>(batch) * std::max<size_t>(n, 1), 0);
    std::vector<VorpaValueW> values(static_cast<size_t>(batch));
    for (;;) {
        if (textValues)
            for (int i = 0; i < batch; ++i) {
                values[i].Length = StoreCapacity;
                values[i].String = &buffers[static_cast<size_t>(i) * StoreCapacity];
            }
        int count = batch;
        if (!m_API->ValueNextMultiW(m_Handle, &count, tuples.data(), values.data()) || count <= 0)
            break;
        for (int i = 0; i < count && i < batch; ++i) {
            int* tuple = &tuples[static_cast<size_t>(i) * n];
            if (textValues && values[i].Length > StoreCapacity)
                completeText(tuple, values[i], StoreCapacity, longText);
            visit(tuple, values[i]);
        }
    }
}

template <class ValueAt>
bool MultiDimIdentifier::assignAll(std::vector<int>& tuples, size_t count, ValueAt valueAt,
                                   bool pastRefusals) {
    const size_t n = getDimension();
    bool allTaken = true;
    const auto assignOneByOne = [&](size_t first, size_t end) {
        for (size_t r = first; r < end; ++r) {
            VorpaValueW value = valueAt(r);
            if (!m_API->ValueAssignW(m_Handle, &tuples[r * n], &value)) {
                allTaken = false;
                if (!pastRefusals) return;
            }
        }
    };
    if (!m_API->WritesValueArrays()) {
        assignOneByOne(0, count);
        return allTaken;
    }
    std::vector<VorpaValueW> values(std::min<size_t>(count, NumberBatch));
    for (size_t first = 0; first < count; first += values.size()) {
        const size_t size = std::min(values.size(), count - first);
        for (size_t i = 0; i < size; ++i) values[i] = valueAt(first + i);
        if (m_API->ValueAssignMultiW(m_Handle, static_cast<int>(size), &tuples[first * n],
                                     values.data()))
            continue;
        if (!pastRefusals) return false;
        // The engine stopped at a value it refused; the rest of the batch goes in singly.
        assignOneByOne(first, first + size);
    }
    return allTaken;
}

void MultiDimIdentifier::storeTo(IReadTable& dt) {
    const size_t n = getDimension();
    if (n == 0) throw std::runtime_error("not yet for scalars");
    setupTableColumns(&dt);
    if (!m_API->ValueResetHandle(m_Handle))
        throw VorpaException("MultiDimIdentifier::storeTo", m_API);
    // The number of stored values, where the engine reports it, sizes the table once.
    int stored = 0;
    if (!m_API->ValueCard(m_Handle, &stored)) stored = UnknownCount;
    if (stored > 0) dt.expectRows(static_cast<size_t>(stored));

    std::vector<Value> row(n + 1);
    std::vector<IValueConvertor*> convertors;
    for (auto& column : m_Columns) convertors.push_back(column->getConvertor().get());
    IValueConvertor* valueConvertor = m_Value->getConvertor().get();
    forEachStoredValue(
        [&](const int* tuple, const VorpaValueW& value) {
            for (size_t i = 0; i < n; ++i) convertors[i]->assignIndex(tuple[i], row[i]);
            valueConvertor->assignValue(value, row[n]);
            dt.addRow(row);
        },
        stored);
}

bool MultiDimIdentifier::storeScalarTo(IValue& scalarValue) {
    static wchar_t buffer[TransferCapacity];
    std::vector<wchar_t> longText;
    VorpaValueW value;
    value.Length = TransferCapacity;
    value.String = buffer;
    Value cell;
    const int ret = m_API->ValueRetrieveW(m_Handle, nullptr, &value);
    if (ret) {
        if (m_StorageType == STRING && value.Length > TransferCapacity)
            completeText(nullptr, value, TransferCapacity, longText);
        m_Value->getConvertor()->assignValue(value, cell);
        scalarValue.setupValueType(m_Value->getType(), m_Value->holdsLabels());
        scalarValue.addValue(cell);
    }
    return ret != 0;
}

bool MultiDimIdentifier::loadFrom(R::IWriteTable& wt) { return write(wt, true); }

bool MultiDimIdentifier::updateFrom(R::IWriteTable& wt) { return write(wt, false); }

bool MultiDimIdentifier::write(R::IWriteTable& wt, bool replaceAll) {
    const size_t n = getDimension();
    if (n == 0) throw VorpaException("We do not support scalars yet");
    setupTableColumns(&wt);
    // Checked before the rows are counted: a data frame without columns has no rows to count.
    if (wt.size() != static_cast<int>(n) + 1) throw columnMismatch(wt.size());
    const int itemsInColumn = wt.columnSize();

    // Every row is translated and converted before the identifier is touched, so that a
    // fault anywhere in the input leaves the identifier's values as they were.
    const size_t rows = itemsInColumn > 0 ? static_cast<size_t>(itemsInColumn) : 0;
    std::vector<int> tuples;
    tuples.reserve(rows * n);
    std::vector<CompactValue> values;
    values.reserve(rows);
    std::vector<Value> row(wt.size());
    std::vector<IValueConvertor*> convertors;
    for (auto& column : m_Columns) convertors.push_back(column->getConvertor().get());
    convertors.push_back(m_Value->getConvertor().get());
    // Fills the tuple and the value record from `row`; `column` tells where it stopped.
    size_t column = 0;
    auto translate = [&](std::vector<int>& tuple, VorpaValueW& value) {
        for (column = 0; column < n; ++column)
            convertors[column]->assignVorpaIndex(row[column], tuple);
        value.Length = TransferCapacity;
        value.String = nullptr;
        convertors[n]->assignVorpaValue(row[n], value);
    };
    for (size_t r = 0; r < rows; ++r) {
        wt.getRow(static_cast<int>(r), row);
        VorpaValueW value;
        try {
            translate(tuples, value);
        } catch (const UnknownLabelException& unknown) {
            // The first row is named, and how many more there are: the caller fixes them
            // all at once rather than one per call.
            size_t unknownRows = 1;
            std::vector<int> scratch;
            const size_t failedColumn = column;
            for (size_t later = r + 1; later < rows && modeForUnknownElements == 0; ++later) {
                scratch.clear();
                VorpaValueW ignored;
                try {
                    wt.getRow(static_cast<int>(later), row);
                    translate(scratch, ignored);
                } catch (const UnknownLabelException&) {
                    ++unknownRows;
                } catch (const std::exception&) {
                    // Another fault of that row: it is reported once the labels are right.
                }
            }
            throw UnknownLabelException(
                std::string(unknown.what()) + ", in " +
                wt.describeColumn(static_cast<int>(failedColumn)) + " at row " +
                std::to_string(r + 1) + "; " + std::to_string(unknownRows) + " of " +
                std::to_string(rows) + (rows == 1 ? " row has" : " rows have") +
                " labels that their sets lack");
        }
        if (m_BinaryValues) checkBinary(value.Int, r);
        values.push_back(pack(value));
    }

    const std::vector<uint32_t> order = ascendingTupleOrder(tuples, n, rows);
    if (!order.empty()) {
        applyOrder(tuples, n, order);
        applyOrder(values, 1, order);
    }

    // A partial update keeps only the values of the tuples it writes: its cost follows the
    // rows given, not the values stored.
    Snapshot before = replaceAll ? takeSnapshot() : takeSnapshotOf(tuples, rows);
    if (replaceAll && !m_API->IdentifierEmpty(m_Handle))
        throw VorpaException("MultiDimIdentifier::loadFrom::IdentifierEmpty", m_API);
    if (!assignAll(
            tuples, rows, [&](size_t r) { return unpack(values[r]); }, false)) {
        // Taken before the restore, whose engine calls would replace the last error.
        VorpaException failure("MultiDimIdentifier::loadFrom::assignVorpaValue", m_API);
        restore(before, replaceAll);
        throw failure;
    }
    return true;
}

MultiDimIdentifier::Snapshot MultiDimIdentifier::takeSnapshot() {
    Snapshot snapshot;
    int stored = 0;
    if (!m_API->ValueCard(m_Handle, &stored)) stored = UnknownCount;
    if (stored == 0) return snapshot;
    if (!m_API->ValueResetHandle(m_Handle))
        throw VorpaException("MultiDimIdentifier::takeSnapshot", m_API);

    const size_t n = getDimension();
    const bool textValues = m_StorageType == STRING;
    if (stored > 0) {
        snapshot.tuples.reserve(static_cast<size_t>(stored) * n);
        if (textValues)
            snapshot.texts.reserve(static_cast<size_t>(stored));
        else
            snapshot.values.reserve(static_cast<size_t>(stored));
    }
    forEachStoredValue(
        [&](const int* tuple, const VorpaValueW& value) {
            snapshot.tuples.insert(snapshot.tuples.end(), tuple, tuple + n);
            if (textValues)
                snapshot.texts.push_back(
                    snapshot.textCopies.add(value.String, std::wcslen(value.String)));
            else
                snapshot.values.push_back(pack(value));
        },
        stored);
    return snapshot;
}

MultiDimIdentifier::Snapshot MultiDimIdentifier::takeSnapshotOf(std::vector<int>& tuples,
                                                                size_t count) {
    Snapshot snapshot;
    const size_t n = getDimension();
    const bool textValues = m_StorageType == STRING;
    snapshot.tuples.assign(tuples.begin(), tuples.begin() + static_cast<std::ptrdiff_t>(count * n));
    std::vector<wchar_t> buffer(StoreCapacity);
    std::vector<wchar_t> longText;
    for (size_t r = 0; r < count; ++r) {
        VorpaValueW value;
        value.Length = StoreCapacity;
        value.String = buffer.data();
        int* tuple = &snapshot.tuples[r * n];
        if (!m_API->ValueRetrieveW(m_Handle, tuple, &value))
            throw VorpaException("MultiDimIdentifier::takeSnapshotOf", m_API);
        if (textValues) {
            if (value.Length > StoreCapacity) completeText(tuple, value, StoreCapacity, longText);
            snapshot.texts.push_back(
                snapshot.textCopies.add(value.String, std::wcslen(value.String)));
        } else {
            snapshot.values.push_back(pack(value));
        }
    }
    return snapshot;
}

void MultiDimIdentifier::restore(Snapshot& before, bool emptyFirst) noexcept {
    // Best effort, past any value the engine refuses: the write has failed already, and
    // that failure is what the caller hears of.
    const bool textValues = m_StorageType == STRING;
    const size_t count = textValues ? before.texts.size() : before.values.size();
    if (emptyFirst) m_API->IdentifierEmpty(m_Handle);
    try {
        assignAll(
            before.tuples, count,
            [&](size_t r) {
                VorpaValueW value;
                if (textValues) {
                    value.String = const_cast<wchar_t*>(before.texts[r]);
                    value.Length = static_cast<int>(std::wcslen(before.texts[r]));
                } else {
                    value = unpack(before.values[r]);
                }
                return value;
            },
            true);
    } catch (const std::bad_alloc&) {
        // No memory left for a batch: the values already back stay.
    }
}

VorpaException MultiDimIdentifier::columnMismatch(int columns) const {
    std::string expected;
    for (const std::wstring& name : R::dataFrameColumnNames(columnNames()))
        expected += (expected.empty() ? "" : ", ") + toNarrowText(name);
    return VorpaException(
        "Identifier Dimension/Data Frame Column mismatch:  " + toNarrowText(m_IdentifierName) +
        " has " + std::to_string(getDimension()) + "+1 dimensions, inserted data frame has " +
        std::to_string(columns) + " columns; it takes " + std::to_string(getDimension() + 1) +
        " (" + expected + ")");
}

std::vector<std::wstring> MultiDimIdentifier::columnNames() const {
    std::vector<std::wstring> names;
    for (auto& column : m_Columns) names.push_back(column->getName());
    names.push_back(m_Value->getName());
    return names;
}

void MultiDimIdentifier::checkBinary(int value, size_t row) const {
    if (value != 0 && value != 1)
        throw VorpaException("Value " + std::to_string(value) + " at row " +
                             std::to_string(row + 1) + " does not fit binary identifier " +
                             toNarrowText(m_IdentifierName) + ", which takes 0 or 1");
}

MultiDimIdentifier::CompactValue MultiDimIdentifier::pack(const VorpaValueW& value) const {
    CompactValue compact;
    switch (m_StorageType) {
        case STRING:
            compact.String = value.String;
            break;
        case DOUBLE:
            compact.Double = value.Double;
            break;
        default:
            compact.Int = value.Int;
    }
    return compact;
}

VorpaValueW MultiDimIdentifier::unpack(CompactValue compact) const {
    VorpaValueW value;
    switch (m_StorageType) {
        case STRING:
            value.String = const_cast<wchar_t*>(compact.String);
            value.Length = static_cast<int>(std::wcslen(compact.String));
            break;
        case DOUBLE:
            value.Double = compact.Double;
            break;
        default:
            value.Int = compact.Int;
    }
    return value;
}

bool MultiDimIdentifier::loadScalarFrom(IValue& scalarValue) {
    VorpaValueW value;
    value.Length = TransferCapacity;
    value.String = nullptr;
    Value cell;
    scalarValue.setupValueType(m_Value->getType(), m_Value->holdsLabels());
    scalarValue.getValue(cell);
    m_Value->getConvertor()->assignVorpaValue(cell, value);
    if (m_BinaryValues) checkBinary(value.Int, 0);
    if (!m_API->ValueAssignW(m_Handle, nullptr, &value))
        throw VorpaException("MultiDimIdentifier::loadScalarFrom", m_API);
    return true;
}

}  // namespace Vorpa
