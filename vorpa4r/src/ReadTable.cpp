#include "ReadTable.h"

namespace R {

void ReadTable::addRow(const std::vector<Vorpa::Value>& row) {
    for (size_t i = 0; i < m_Column.size(); ++i) {
        try {
            m_Column[i]->addValue(row[i]);
        } catch (...) {
            // R's own output, which is the process's standard output outside a GUI.
            Rprintf("Exception when adding column %d\n", static_cast<int>(i));
            throw;
        }
    }
}

void ReadTable::expectRows(size_t rows) {
    for (auto& column : m_Column) column->reserve(static_cast<R_xlen_t>(rows));
}

Rcpp::DataFrame ReadTable::createDataFrame() {
    Rcpp::List dfObj;
    Rcpp::CharacterVector names;
    for (auto& column : m_Column) column->commit(dfObj, names);
    dfObj.attr("names") = names;
    return Rcpp::DataFrame(dfObj);
}

bool ReadTable::widenedToDouble() const {
    for (const auto& column : m_Column)
        if (column->widenedToDouble()) return true;
    return false;
}

}  // namespace R
