#ifndef VORPA4R_DATATABLE_H
#define VORPA4R_DATATABLE_H

#include <memory>
#include <string>
#include <vector>

#include "RColumn.h"
#include "Value.h"

namespace Vorpa {
class IDataTable {
  public:
    // One column per name; holdsLabels tells the columns of set labels from value columns.
    virtual void setupColumns(const std::vector<std::wstring>& names,
                              const std::vector<ValueType>& types,
                              const std::vector<bool>& holdsLabels) = 0;

  protected:
    ~IDataTable() = default;
};
}  // namespace Vorpa

namespace R {
// The columns of an R-side table, one per name, of the R vector type the ValueType selects.
class DataTable : public Vorpa::IDataTable {
  public:
    void setupColumns(const std::vector<std::wstring>& names,
                      const std::vector<Vorpa::ValueType>& types,
                      const std::vector<bool>& holdsLabels) override;

  protected:
    ~DataTable() = default;
    std::vector<std::shared_ptr<IColumn>> m_Column;
    std::vector<std::wstring> m_Names;  // the identifier side's column names
};

// Makes the column for a ValueType; throws std::runtime_error `message` for another value.
// `id` -1 makes the column of a scalar's value.
std::shared_ptr<IColumn> makeColumn(int id, const std::string& name, Vorpa::ValueType type,
                                    ColumnRole role, const char* message);
}  // namespace R

namespace Vorpa {
// Collects rows of cells (engine to R).
class IReadTable : public R::DataTable {
  public:
    // Cells of column j for the next `count` rows; every column gets the same rows in turn.
    virtual void addColumn(size_t j, const Value* cells, size_t count) = 0;
    // How many rows are about to come, when the engine can tell: each R vector is then
    // sized once instead of grown.
    virtual void expectRows(size_t rows) = 0;

  protected:
    ~IReadTable() = default;
};
}  // namespace Vorpa

namespace R {
// Hands out rows of cells (R to engine).
class IWriteTable : public DataTable {
  public:
    virtual void getRow(int pos, std::vector<Vorpa::Value>& v) = 0;
    // Column j's cells of `count` rows from `first` on, once getRow has read a row.
    virtual void getColumn(int j, int first, int count, Vorpa::Value* dest) = 0;
    virtual int columnSize() = 0;
    virtual int size() = 0;
    // Column j as messages name it, "column 2 ('Years')", by the data frame's numbering.
    virtual std::string describeColumn(int j) = 0;

  protected:
    ~IWriteTable() = default;
};
}  // namespace R

#endif
