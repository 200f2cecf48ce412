#ifndef VORPA4R_WRITETABLE_H
#define VORPA4R_WRITETABLE_H

#include "DataTable.h"

namespace R {

// Reads rows of cells out of an R data frame, which must outlive the table.
class WriteTable : public IWriteTable {
  public:
    explicit WriteTable(Rcpp::DataFrame* df) : m_Df(*df) {}
    virtual ~WriteTable() = default;
    WriteTable(const WriteTable&) = delete;
    WriteTable& operator=(const WriteTable&) = delete;

    // Sets up the columns, and matches them to the data frame's columns by name when its
    // names are exactly those GetData gives, in any order; otherwise by position.
    void setupColumns(const std::vector<std::wstring>& names,
                      const std::vector<Vorpa::ValueType>& types,
                      const std::vector<bool>& holdsLabels) override;
    void getRow(int pos, std::vector<Vorpa::Value>& v) override;
    void getColumn(int j, int first, int count, Vorpa::Value* dest) override {
        m_Column[static_cast<size_t>(j)]->getValues(m_Df, first, count, dest);
    }
    int columnSize() override;
    int size() override;
    std::string describeColumn(int j) override { return m_Column.at(j)->describe(m_Df); }

  private:
    // The data frame position of each column, when the names match; empty otherwise.
    std::vector<int> positionsByName(const std::vector<std::wstring>& names) const;

    Rcpp::DataFrame& m_Df;
};

}  // namespace R

#endif
