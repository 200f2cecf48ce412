#ifndef VORPA4R_READTABLE_H
#define VORPA4R_READTABLE_H

#include "DataTable.h"

namespace R {

// Builds an R data frame from rows of cells.
class ReadTable : public Vorpa::IReadTable {
  public:
    ReadTable() = default;
    virtual ~ReadTable() = default;
    ReadTable(const ReadTable&) = delete;
    ReadTable& operator=(const ReadTable&) = delete;

    void addColumn(size_t j, const Vorpa::Value* cells, size_t count) override;
    void expectRows(size_t rows) override;
    // The data frame of the rows added, unprotected.
    SEXP createDataFrame();
    // After createDataFrame: whether a column had to become double to keep its values.
    bool widenedToDouble() const;
};

}  // namespace R

#endif
