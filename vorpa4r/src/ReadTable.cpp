#include "ReadTable.h"

#include "ColumnNames.h"
#include "RText.h"

namespace R {

void ReadTable::addColumn(size_t j, const Vorpa::Value* cells, size_t count) {
    try {
        m_Column.at(j)->addValues(cells, count);
    } catch (...) {
        // R's own output, which is the process's standard output outside a GUI.
        Rprintf("Exception when adding column %d\n", static_cast<int>(j));
        throw;
    }
}

void ReadTable::expectRows(size_t rows) {
    for (auto& column : m_Column) column->reserve(static_cast<R_xlen_t>(rows));
}

Rcpp::DataFrame ReadTable::createDataFrame() {
    Rcpp::List dfObj;
    Rcpp::CharacterVector names;
    for (auto& column : m_Column) column->commit(dfObj, names);
    // The data frame is made here, as as.data.frame would make it from the list, at a
    // fraction of the cost of calling it.
    const std::vector<std::wstring> columnNames = dataFrameColumnNames(m_Names);
    for (size_t i = 0; i < columnNames.size(); ++i)
        SET_STRING_ELT(names, static_cast<R_xlen_t>(i), wideToCharsxp(columnNames[i]));
    const R_xlen_t rows = dfObj.size() > 0 ? Rf_xlength(dfObj[0]) : 0;
    dfObj.attr("names") = names;
    dfObj.attr("class") = "data.frame";
    // R's compact form of the row names 1..rows.
    dfObj.attr("row.names") = rows > 0
                                  ? Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(rows))
                                  : Rcpp::IntegerVector(0);
    return Rcpp::DataFrame(dfObj);
}

bool ReadTable::widenedToDouble() const {
    for (const auto& column : m_Column)
        if (column->widenedToDouble()) return true;
    return false;
}

}  // namespace R
