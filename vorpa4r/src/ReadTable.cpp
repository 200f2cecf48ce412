#include "ReadTable.h"

#include <iostream>

namespace R {

void ReadTable::addRow(const std::vector<Vorpa::Value>& row) {
    for (size_t i = 0; i < m_Column.size(); ++i) {
        try {
            m_Column[i]->addValue(row[i]);
        } catch (...) {
            // Narrow output: a wide write would switch the process's stdout to wide
            // orientation, after which R's own output to it would be lost.
            std::cout << "Exception when adding column " << i << std::endl;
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
