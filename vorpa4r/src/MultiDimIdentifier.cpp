#include "MultiDimIdentifier.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "ColumnNames.h"
#include "TextConversion.h"
#include "VorpaException.h"

namespace Vorpa {

namespace {
const int TransferCapacity = 300;

// A value record for a convertor to fill: no text of its own, room for the engine's transfer.
VorpaValueW recordToFill() {
    VorpaValueW value{};
    value.Length = TransferCapacity;
    value.String = nullptr;
    return value;
}

bool fitsBinary(int value) { return value == 0 || value == 1; }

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
      m_EngineValues(m_API, m_Handle, m_Domain.size(), storageType),
      m_Range(std::move(range)) {
    setupColumns();
}

void MultiDimIdentifier::setupColumns() {
    for (auto& set : m_Domain) m_Columns.push_back(setColumn(set, "unknown set type"));
    switch (m_StorageType) {
        case StorageType::String:
            m_Value = ColumnFactory::getStringColumn(m_IdentifierName);
            return;
        case StorageType::Integer:
            m_Value = ColumnFactory::getIntegerColumn(m_IdentifierName);
            return;
        case StorageType::Double:
            m_Value = ColumnFactory::getDoubleColumn(m_IdentifierName);
            return;
        case StorageType::Element:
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

void MultiDimIdentifier::storeTo(IReadTable& dt) {
    const size_t n = getDimension();
    if (n == 0) throw std::runtime_error("not yet for scalars");
    setupTableColumns(&dt);
    if (!m_EngineValues.reset()) throw m_EngineValues.failure("MultiDimIdentifier::storeTo");
    // The number of stored values, where the engine reports it, sizes the table once.
    const int stored = m_EngineValues.count();
    if (stored > 0) dt.expectRows(static_cast<size_t>(stored));

    std::vector<IValueConvertor*> convertors;
    for (auto& column : m_Columns) convertors.push_back(column->getConvertor().get());
    IValueConvertor* valueConvertor = m_Value->getConvertor().get();
    // A column at a time, a chunk of rows a call: one virtual call per column and chunk
    // instead of two per cell.
    std::vector<Value> cells(
        std::min<size_t>(ChunkCells::Rows, stored > 0 ? stored : ChunkCells::Rows));
    m_EngineValues.forEachBatch(
        [&](const int* tuples, const VorpaValueW* values, size_t count) {
            for (size_t first = 0; first < count; first += cells.size()) {
                const size_t rows = std::min(cells.size(), count - first);
                for (size_t i = 0; i < n; ++i) {
                    convertors[i]->assignIndices(&tuples[first * n + i], n, rows, cells.data());
                    dt.addColumn(i, cells.data(), rows);
                }
                valueConvertor->assignValues(&values[first], rows, cells.data());
                dt.addColumn(n, cells.data(), rows);
            }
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
        if (m_StorageType == StorageType::String && value.Length > TransferCapacity)
            m_EngineValues.completeText(nullptr, value, TransferCapacity, longText);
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

    // Every row is translated and converted before the identifier is touched, so that a
    // fault anywhere in the input leaves the identifier's values as they were.
    TupleValues rows = translate(wt);
    // A partial update keeps only the values of the tuples it writes: its cost follows the
    // rows given, not the values stored.
    TupleValues before = replaceAll ? TupleValues::takeAll(m_EngineValues)
                                    : TupleValues::takeAt(m_EngineValues, rows);
    if (replaceAll && !m_EngineValues.empty())
        throw m_EngineValues.failure("MultiDimIdentifier::loadFrom::IdentifierEmpty");
    size_t reached = 0;
    if (!rows.assignTo(m_EngineValues, reached)) {
        // Taken before the restore, whose engine calls would replace the last error.
        VorpaException failure =
            m_EngineValues.failure("MultiDimIdentifier::loadFrom::assignVorpaValue");
        // The write's own memory goes first: an engine out of memory may need it to take the
        // old values back.
        rows = TupleValues(m_EngineValues);
        releaseKeptBlocks();
        // An update puts back only the rows the engine may have reached: the fewer values,
        // the less an engine out of memory must find room for. Should that fail too, the
        // caller must not take the identifier for unchanged.
        if (!before.restoreTo(m_EngineValues, replaceAll, replaceAll ? before.size() : reached))
            throw VorpaException(std::string(failure.what()) +
                                 "; the values it replaced could not all be put back either, so "
                                 "the identifier may hold some of the new values");
        throw failure;
    }
    return true;
}

TupleValues MultiDimIdentifier::translate(R::IWriteTable& wt) {
    const size_t n = getDimension();
    const int itemsInColumn = wt.columnSize();
    const size_t rows = itemsInColumn > 0 ? static_cast<size_t>(itemsInColumn) : 0;
    TupleValues translated(m_EngineValues);
    translated.reserve(rows);
    TupleBuffer& tuples = translated.tuples();
    std::vector<Value> row(wt.size());
    std::vector<IValueConvertor*> convertors;
    for (auto& column : m_Columns) convertors.push_back(column->getConvertor().get());
    convertors.push_back(m_Value->getConvertor().get());
    // Fills the tuple and the value record from `row`; `column` tells where it stopped.
    size_t column = 0;
    auto convertRow = [&](TupleBuffer& tuple, VorpaValueW& value) {
        for (column = 0; column < n; ++column)
            convertors[column]->assignVorpaIndex(row[column], tuple);
        value = recordToFill();
        convertors[n]->assignVorpaValue(row[n], value);
    };
    // In mode 1 a label that a domain set lacks is added to the set as its row is
    // translated, and the engine cannot take an element back: a row refused after that would
    // leave the set changed. So the sets stay closed until the first such label; from there
    // every row is checked for everything but those labels before they open.
    bool setsClosed = modeForUnknownElements == 1;
    if (setsClosed)
        for (auto& set : m_Domain) set->setModeForUnknownElements(0);
    const bool valueLabelsOpen =
        m_Range && std::find(m_Domain.begin(), m_Domain.end(), m_Range) != m_Domain.end();
    // The index positions whose sets lie within the range set: a label they add reaches the
    // range set too, so a value may name it. Asked of the engine only once a label is missing.
    std::vector<size_t> feeding;
    bool feedingKnown = false;
    auto feedingColumns = [&]() -> const std::vector<size_t>& {
        if (!feedingKnown && m_Range && !valueLabelsOpen)
            for (size_t i = 0; i < n; ++i)
                if (m_Range->encloses(*m_Domain[i])) feeding.push_back(i);
        feedingKnown = true;
        return feeding;
    };
    // A set numbers the labels added to it in the order they come, and its elements read in
    // that order. Added a row at a time, they come in the order of the rows; a chunk converts
    // a column after another, which would add a later row's label of one column before an
    // earlier row's of another. Where two columns add labels (integers are numbered by their
    // values, whatever order they come in), a chunk holding labels its sets lack goes row by
    // row once the sets are open.
    size_t labelColumns = 0;
    for (auto& set : m_Domain) labelColumns += set->getType() == SetIdentifier::STRING;
    if (valueLabelsOpen && m_Range->getType() == SetIdentifier::STRING) ++labelColumns;
    const bool labelsAcrossColumns = labelColumns > 1;
    bool setsOpened = false;  // by a label of mode 1 that a set lacks
    auto addedOnceOpen = [&](size_t failedColumn) {
        return setsClosed && (failedColumn < n || valueLabelsOpen || !feedingColumns().empty());
    };
    // Rows go through in chunks, a column at a time, with one virtual call per column and
    // chunk instead of two per cell. The first row, whose cells convert each column (which
    // may run R code), and any chunk in which a cell is refused, go row by row: that road
    // reports faults with their row and opens the sets in mode 1.
    ChunkCells chunk(n + 1, rows);
    size_t r = 0;
    while (r < rows) {
        if (r > 0 && translateChunk(wt, r, std::min(chunk.rows, rows - r), convertors, chunk,
                                    translated, setsOpened && labelsAcrossColumns)) {
            r += std::min(chunk.rows, rows - r);
            continue;
        }
        for (const size_t end = r == 0 ? 1 : std::min(r + chunk.rows, rows); r < end; ++r) {
            wt.getRow(static_cast<int>(r), row);
            VorpaValueW value;
            try {
                convertRow(tuples, value);
            } catch (const UnknownLabelException& unknown) {
                if (addedOnceOpen(column)) {
                    std::vector<size_t> refusableRows;
                    const bool valuesAwaitIndexLabels =
                        checkRowsOutsideLabels(wt, r, rows, row, *convertors[n], valueLabelsOpen,
                                               feedingColumns(), refusableRows);
                    for (auto& set : m_Domain) set->setModeForUnknownElements(1);
                    setsClosed = false;
                    setsOpened = true;
                    // The engine cannot take back a label it added: one it refuses must come
                    // before all others, or the labels of the rows before it would stay.
                    addRefusableLabelsFirst(wt, refusableRows, rows, row, convertors,
                                            valueLabelsOpen);
                    addIntegersAscending(wt, r, rows);
                    if (valuesAwaitIndexLabels) addIndexLabels(wt, r, rows, row, convertors);
                    tuples.resize(r * n);
                    --r;  // again, with the sets open
                    continue;
                }
                // The first row is named, and how many more there are: the caller fixes them
                // all at once rather than one per call.
                size_t unknownRows = 1;
                TupleBuffer scratch;
                const size_t failedColumn = column;
                if (modeForUnknownElements == 0) {
                    for (size_t later = r + 1; later < rows; ++later) {
                        scratch.clear();
                        VorpaValueW ignored;
                        try {
                            wt.getRow(static_cast<int>(later), row);
                            convertRow(scratch, ignored);
                        } catch (const UnknownLabelException&) {
                            ++unknownRows;
                        } catch (const std::exception&) {
                            // Another fault of that row: it is reported once the labels are
                            // right.
                        }
                    }
                } else if (failedColumn == n && !valueLabelsOpen) {
                    // Converting whole rows would add their index labels: their values only.
                    unknownRows += countUnknownValues(wt, r + 1, rows, row, *convertors[n], {});
                } else {
                    // The engine refused to add a label; what later rows would add is not known
                    // without adding it.
                    unknownRows = 0;
                }
                throw unknownLabels(unknown, wt.describeColumn(static_cast<int>(failedColumn)), r,
                                    unknownRows, rows);
            }
            if (m_BinaryValues) checkBinary(value.Int, r, &wt);
            translated.add(value, row[n]);
        }
    }
    translated.sortByTuple();
    return translated;
}

bool MultiDimIdentifier::translateChunk(R::IWriteTable& wt, size_t first, size_t count,
                                        const std::vector<IValueConvertor*>& convertors,
                                        ChunkCells& chunk, TupleValues& translated,
                                        bool knownLabelsOnly) {
    const size_t n = getDimension();
    TupleBuffer& tuples = translated.tuples();
    // The sets closed for the chunk are open again after it, however it ends.
    struct ClosedSets {
        const std::vector<std::shared_ptr<SetIdentifier>>* sets = nullptr;
        ~ClosedSets() {
            if (sets)
                for (auto& set : *sets) set->setModeForUnknownElements(1);
        }
    } closed;
    if (knownLabelsOnly) {
        for (auto& set : m_Domain) set->setModeForUnknownElements(0);
        closed.sets = &m_Domain;
    }
    try {
        for (size_t j = 0; j <= n; ++j)
            wt.getColumn(static_cast<int>(j), static_cast<int>(first), static_cast<int>(count),
                         chunk.column(j));
        tuples.resize((first + count) * n);
        for (size_t j = 0; j < n; ++j)
            convertors[j]->assignVorpaIndices(chunk.column(j), count, &tuples[first * n + j], n);
        VorpaValueW* records = chunk.records.data();
        std::fill(records, records + count, recordToFill());
        convertors[n]->assignVorpaValues(chunk.column(n), count, records);
        bool binaryRefused = false;
        for (size_t k = 0; k < count && m_BinaryValues; ++k)
            binaryRefused |= !fitsBinary(records[k].Int);
        if (!binaryRefused) {
            const Value* cells = chunk.column(n);
            for (size_t k = 0; k < count; ++k) translated.add(chunk.records[k], cells[k]);
            return true;
        }
    } catch (const std::exception&) {
        // Refused below, with its row.
    }
    // The row-by-row road takes the chunk again and reports the fault.
    tuples.resize(first * n);
    return false;
}

bool MultiDimIdentifier::checkRowsOutsideLabels(R::IWriteTable& wt, size_t first, size_t rows,
                                                std::vector<Value>& row,
                                                IValueConvertor& valueConvertor,
                                                bool valueLabelsOpen,
                                                const std::vector<size_t>& feeding,
                                                std::vector<size_t>& refusableRows) {
    const size_t n = getDimension();
    std::vector<size_t> awaiting;  // rows whose value waits for an index label
    std::unordered_set<std::wstring> fed;
    for (size_t r = first; r < rows; ++r) {
        wt.getRow(static_cast<int>(r), row);
        for (size_t j = 0; j <= n; ++j)
            if (refusable(j, row[j], valueLabelsOpen)) {
                refusableRows.push_back(r);
                break;
            }
        for (size_t column : feeding) fed.insert(labelOf(row[column]));
        if (valueLabelsOpen) continue;
        VorpaValueW value = recordToFill();
        try {
            valueConvertor.assignVorpaValue(row.back(), value);
        } catch (const UnknownLabelException& unknown) {
            if (feeding.empty())
                throw unknownLabels(
                    unknown, wt.describeColumn(static_cast<int>(n)), r,
                    1 + countUnknownValues(wt, r + 1, rows, row, valueConvertor, fed), rows);
            awaiting.push_back(r);
            continue;
        }
        if (m_BinaryValues) checkBinary(value.Int, r, &wt);
    }
    for (size_t k = 0; k < awaiting.size(); ++k) {
        const size_t r = awaiting[k];
        wt.getRow(static_cast<int>(r), row);
        if (fed.count(labelOf(row.back()))) continue;
        VorpaValueW value = recordToFill();
        try {
            valueConvertor.assignVorpaValue(row.back(), value);
        } catch (const UnknownLabelException& unknown) {
            // The rows still awaiting lack their labels too unless the write brings them in.
            size_t unknownRows = 1;
            for (size_t later = k + 1; later < awaiting.size(); ++later) {
                wt.getRow(static_cast<int>(awaiting[later]), row);
                if (!fed.count(labelOf(row.back()))) ++unknownRows;
            }
            throw unknownLabels(unknown, wt.describeColumn(static_cast<int>(n)), r, unknownRows,
                                rows);
        }
    }
    return !awaiting.empty();
}

bool MultiDimIdentifier::refusable(size_t column, const Value& cell, bool valueLabelsOpen) const {
    const size_t n = getDimension();
    if (column == n && !valueLabelsOpen) return false;
    const SetIdentifier& set = column < n ? *m_Domain[column] : *m_Range;
    if (set.getType() == SetIdentifier::INTEGER)
        return cell.pInteger && integerElement(*cell.pInteger) <= 0;
    // An empty element value is no element, not a label.
    return column < n && cell.String && cell.String[0] == L'\0';
}

void MultiDimIdentifier::addRefusableLabelsFirst(R::IWriteTable& wt,
                                                 const std::vector<size_t>& refusableRows,
                                                 size_t rows, std::vector<Value>& row,
                                                 const std::vector<IValueConvertor*>& convertors,
                                                 bool valueLabelsOpen) {
    const size_t n = getDimension();
    TupleBuffer scratch;
    for (size_t r : refusableRows) {
        wt.getRow(static_cast<int>(r), row);
        for (size_t j = 0; j <= n; ++j) {
            if (!refusable(j, row[j], valueLabelsOpen)) continue;
            try {
                if (j < n) {
                    scratch.clear();
                    convertors[j]->assignVorpaIndex(row[j], scratch);
                } else {
                    VorpaValueW value = recordToFill();
                    convertors[n]->assignVorpaValue(row[n], value);
                }
            } catch (const UnknownLabelException& refused) {
                throw unknownLabels(refused, wt.describeColumn(static_cast<int>(j)), r, 0, rows);
            }
        }
    }
}

size_t MultiDimIdentifier::countUnknownValues(R::IWriteTable& wt, size_t first, size_t rows,
                                              std::vector<Value>& row,
                                              IValueConvertor& valueConvertor,
                                              const std::unordered_set<std::wstring>& fed) {
    size_t unknown = 0;
    for (size_t r = first; r < rows; ++r) {
        VorpaValueW value = recordToFill();
        try {
            wt.getRow(static_cast<int>(r), row);
            if (!fed.empty() && fed.count(labelOf(row.back()))) continue;
            valueConvertor.assignVorpaValue(row.back(), value);
        } catch (const UnknownLabelException&) {
            ++unknown;
        } catch (const std::exception&) {
            // Another fault of that row: it is reported once the labels are right.
        }
    }
    return unknown;
}

void MultiDimIdentifier::addIndexLabels(R::IWriteTable& wt, size_t first, size_t rows,
                                        std::vector<Value>& row,
                                        const std::vector<IValueConvertor*>& convertors) {
    const size_t n = getDimension();
    TupleBuffer scratch;
    for (size_t r = first; r < rows; ++r) {
        wt.getRow(static_cast<int>(r), row);
        scratch.clear();
        size_t column = 0;
        try {
            for (; column < n; ++column) convertors[column]->assignVorpaIndex(row[column], scratch);
        } catch (const UnknownLabelException& refused) {
            throw unknownLabels(refused, wt.describeColumn(static_cast<int>(column)), r, 1, rows);
        }
    }
    m_Range->refresh();
}

void MultiDimIdentifier::addIntegersAscending(R::IWriteTable& wt, size_t first, size_t rows) {
    // An integer's element number is its value, in whatever order the integers are added,
    // and a set's order is that of the numbers. An engine that keeps a set's members in
    // order inserts each new one in its place: in row order, 10^5 new integers in random
    // order each moved half the members (1.5 s); ascending, each goes at the end. Integers
    // that could be no element are left to the rows, which refuse them with their row.
    std::vector<Value> cells(std::min<size_t>(rows - first, 4096));
    for (size_t j = 0; j < getDimension(); ++j) {
        SetIdentifier& set = *m_Domain[j];
        if (set.getType() != SetIdentifier::INTEGER) continue;
        std::vector<int> missing;
        bool allFit = true;
        std::fill(cells.begin(), cells.end(), Value());
        try {
            for (size_t r = first; r < rows && allFit; r += cells.size()) {
                const size_t count = std::min(cells.size(), rows - r);
                wt.getColumn(static_cast<int>(j), static_cast<int>(r), static_cast<int>(count),
                             cells.data());
                for (size_t k = 0; k < count; ++k) {
                    if (cells[k].pInteger == nullptr) continue;
                    const int element = integerElement(*cells[k].pInteger);
                    allFit = allFit && element > 0;
                    if (allFit && !set.knowsElement(element)) missing.push_back(*cells[k].pInteger);
                }
            }
        } catch (const std::exception&) {
            allFit = false;  // a cell the rows will refuse, with its row
        }
        if (!allFit) continue;
        std::sort(missing.begin(), missing.end());
        missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
        set.reserveForAdded(missing.size());
        // A refusal is left to the row that holds the integer, which names it.
        try {
            for (int value : missing) set.getElementFromLabel(std::to_wstring(value));
        } catch (const UnknownLabelException&) {
        }
    }
}

std::wstring MultiDimIdentifier::labelOf(const Value& cell) const {
    if (m_Range->getType() == SetIdentifier::INTEGER)
        return cell.pInteger ? std::to_wstring(*cell.pInteger) : std::wstring();
    return cell.String ? std::wstring(cell.String) : std::wstring();
}

UnknownLabelException MultiDimIdentifier::unknownLabels(const UnknownLabelException& first,
                                                        const std::string& column, size_t row,
                                                        size_t unknownRows, size_t rows) const {
    std::string text =
        std::string(first.what()) + ", in " + column + " at row " + std::to_string(row + 1);
    if (unknownRows > 0)
        text += "; " + std::to_string(unknownRows) + " of " + std::to_string(rows) +
                (rows == 1 ? " row has" : " rows have") + " labels that their sets lack";
    return UnknownLabelException(text);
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

void MultiDimIdentifier::checkBinary(int value, size_t row, R::IWriteTable* wt) const {
    if (fitsBinary(value)) return;
    const std::string column =
        wt ? " in " + wt->describeColumn(static_cast<int>(getDimension())) : std::string();
    throw VorpaException("Value " + std::to_string(value) + column + " at row " +
                         std::to_string(row + 1) + " does not fit binary identifier " +
                         toNarrowText(m_IdentifierName) + ", which takes 0 or 1");
}

bool MultiDimIdentifier::loadScalarFrom(IValue& scalarValue) {
    VorpaValueW value = recordToFill();
    Value cell;
    scalarValue.setupValueType(m_Value->getType(), m_Value->holdsLabels());
    scalarValue.getValue(cell);
    // A text that a read left waiting as UTF-8 goes to the engine decoded, as rows' texts do
    // on their way (TupleValues): a scalar goes straight to the engine.
    std::wstring decoded;
    if (cell.Utf8 != nullptr) {
        decoded.resize(static_cast<size_t>(cell.TextLength));
        utf8ToWideCounted(cell.Utf8, decoded.size(), decoded.data());
        cell.String = decoded.c_str();
        cell.Utf8 = nullptr;
    }
    m_Value->getConvertor()->assignVorpaValue(cell, value);
    if (m_BinaryValues) checkBinary(value.Int, 0, nullptr);
    if (!m_API->ValueAssignW(m_Handle, nullptr, &value))
        throw VorpaException("MultiDimIdentifier::loadScalarFrom", m_API);
    return true;
}

}  // namespace Vorpa
