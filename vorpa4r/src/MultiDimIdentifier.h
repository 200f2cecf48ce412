#ifndef VORPA4R_MULTIDIMIDENTIFIER_H
#define VORPA4R_MULTIDIMIDENTIFIER_H

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BaseIdentifier.h"
#include "Column.h"
#include "DataTable.h"
#include "EngineValues.h"
#include "IValue.h"
#include "SetIdentifier.h"
#include "TupleValues.h"
#include "ValueRecord.h"
#include "VorpaException.h"

namespace Vorpa {

// A parameter or variable of any dimension: moves all its values between the engine and
// an R-side table (or, for a scalar, a single R value).
class MultiDimIdentifier : public BaseIdentifier {
  public:
    MultiDimIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                       std::shared_ptr<IVorpa> api, int handle,
                       std::vector<std::shared_ptr<SetIdentifier>> domain, StorageType storageType,
                       std::shared_ptr<SetIdentifier> range);

    size_t getDimension() const { return m_Domain.size(); }
    void setModeForNewElements(int mode);
    // The engine stores the values as binary: only 0 and 1 are written. Checked with the
    // rest of the input, before the identifier is emptied.
    void requireBinaryValues() { m_BinaryValues = true; }
    void storeTo(IReadTable& dt);
    bool loadFrom(R::IWriteTable& wt);
    // Assigns the table's rows and keeps every other stored value; all or nothing like
    // loadFrom.
    bool updateFrom(R::IWriteTable& wt);
    bool storeScalarTo(IValue& scalarValue);
    bool loadScalarFrom(IValue& scalarValue);

  private:
    bool write(R::IWriteTable& wt, bool replaceAll);
    // The table's rows as tuples and values, in ascending tuple order; refuses the table,
    // before the identifier is touched, when a row does not fit it.
    TupleValues translate(R::IWriteTable& wt);
    // The cells of a chunk of rows, a column after another, and the value records they make;
    // small enough to stay in the cache between the columns' passes, and no larger than the
    // rows of the call: a call of a few rows must not pay for a chunk's room.
    struct ChunkCells {
        ChunkCells(size_t columns, size_t tableRows)
            : rows(std::max<size_t>(1, std::min(Rows, tableRows))),
              cells(columns * rows),
              records(rows) {}
        Value* column(size_t j) { return &cells[j * rows]; }
        static constexpr size_t Rows = 256;
        const size_t rows;
        std::vector<Value> cells;
        std::vector<VorpaValueW> records;
    };
    // Translates `count` rows from `first` on, a column at a time; false, and nothing
    // added, when a cell is refused, or, with `knownLabelsOnly`, when a label is one that its
    // set lacks.
    bool translateChunk(R::IWriteTable& wt, size_t first, size_t count,
                        const std::vector<IValueConvertor*>& convertors, ChunkCells& chunk,
                        TupleValues& translated, bool knownLabelsOnly);

    // Checks rows `first` to `rows` for every fault but labels that the sets will add once
    // they open: reads each row, and converts and checks its value. A value that the range
    // set lacks passes when one of the index positions in `feeding` holds it in some row: the
    // sets of those positions lie within the range set, which gains what they gain. True
    // when a value passed so, and must wait for those labels to be added. The rows holding a
    // label that the engine may refuse to add (see refusable) go into `refusableRows`.
    bool checkRowsOutsideLabels(R::IWriteTable& wt, size_t first, size_t rows,
                                std::vector<Value>& row, IValueConvertor& valueConvertor,
                                bool valueLabelsOpen, const std::vector<size_t>& feeding,
                                std::vector<size_t>& refusableRows);
    // Whether cell `column` of a row names a label that an engine refuses to add to its set
    // (an empty label; an integer that no element number stands for), when its set lacks it.
    // The value column counts only where its labels are added (`valueLabelsOpen`).
    bool refusable(size_t column, const Value& cell, bool valueLabelsOpen) const;
    // Adds the refusable labels of rows `refusableRows`, with the sets open, before any other
    // label of the write: should the engine refuse one, no label has been added yet. A refusal
    // names its column and row.
    void addRefusableLabelsFirst(R::IWriteTable& wt, const std::vector<size_t>& refusableRows,
                                 size_t rows, std::vector<Value>& row,
                                 const std::vector<IValueConvertor*>& convertors,
                                 bool valueLabelsOpen);
    // Adds the index labels of rows `first` to `rows` that their open sets lack, in row order,
    // and brings the range set's copy up to date with what that added to it.
    void addIndexLabels(R::IWriteTable& wt, size_t first, size_t rows, std::vector<Value>& row,
                        const std::vector<IValueConvertor*>& convertors);
    // Adds the integers of rows `first` to `rows` that the open integer sets of index
    // positions lack, in ascending order; does nothing for a set when one of its missing
    // integers could not be an element.
    void addIntegersAscending(R::IWriteTable& wt, size_t first, size_t rows);
    // The label a cell of a set column names, as the set looks it up.
    std::wstring labelOf(const Value& cell) const;
    // How many of rows `first` to `rows` have a value that names a label the range set lacks
    // and that no index label of the write brings in (`fed`). Only the values are converted,
    // by the range set closed to new labels: no set changes.
    size_t countUnknownValues(R::IWriteTable& wt, size_t first, size_t rows,
                              std::vector<Value>& row, IValueConvertor& valueConvertor,
                              const std::unordered_set<std::wstring>& fed);
    // The refusal of labels that their sets lack, from the first of them; `unknownRows` 0
    // when they were not counted.
    UnknownLabelException unknownLabels(const UnknownLabelException& first,
                                        const std::string& column, size_t row, size_t unknownRows,
                                        size_t rows) const;

    void setupColumns();
    // Refuses a value other than 0 or 1 at `row` of the value column of `wt`; of a scalar
    // when `wt` is null.
    void checkBinary(int value, size_t row, R::IWriteTable* wt) const;
    // The refusal of a data frame with another number of columns than the identifier has.
    VorpaException columnMismatch(int columns) const;
    std::vector<std::wstring> columnNames() const;
    void setupTableColumns(IDataTable* dt);

    std::vector<std::shared_ptr<SetIdentifier>> m_Domain;
    StorageType m_StorageType;
    EngineValues m_EngineValues;
    std::shared_ptr<SetIdentifier> m_Range;
    std::vector<std::unique_ptr<ColumnBase>> m_Columns;
    std::unique_ptr<ColumnBase> m_Value;
    int modeForUnknownElements = 0;
    bool m_BinaryValues = false;
};

}  // namespace Vorpa

#endif
