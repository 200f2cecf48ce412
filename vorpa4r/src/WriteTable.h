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

    void getRow(int pos, std::vector<Vorpa::Value>& v) override;
    int columnSize() override;
    int size() override;

  private:
    Rcpp::DataFrame& m_Df;
};

}  // namespace R

#endif
