#include "ReadTable.h"

#include "ColumnNames.h"
#include "JumpsAsExceptions.h"
#include "RText.h"

namespace R {

void ReadTable::addColumn(size_t j, const Vorpa::Value* cells, size_t count) {
    try {
        m_Column.at(j)->addValues(cells, count);
    } catch (const Rcpp::LongjumpException&) {
        throw;  // R's own error, which R reports
    } catch (...) {
        // R's own output, which is the process's standard output outside a GUI.
        Rprintf("Exception when adding column %d\n", static_cast<int>(j));
        throw;
    }
}

void ReadTable::expectRows(size_t rows) {
    for (auto& column : m_Column) column->reserve(static_cast<R_xlen_t>(rows));
}

SEXP ReadTable::createDataFrame() {
    // The data frame is made here, as as.data.frame would make it from the list, at a
    // fraction of the cost of calling it.
    const std::vector<std::wstring> columnNames = dataFrameColumnNames(m_Names);
    SEXP frame = R_NilValue;
    // The columns' last strings and the frame are R allocations, each of which may fail.
    jumpsAsExceptions([&] {
        const R_xlen_t columns = static_cast<R_xlen_t>(m_Column.size());
        SEXP list = PROTECT(Rf_allocVector(VECSXP, columns));
        for (R_xlen_t i = 0; i < columns; ++i)
            SET_VECTOR_ELT(list, i, m_Column[static_cast<size_t>(i)]->finish());
        SEXP names = PROTECT(Rf_allocVector(STRSXP, columns));
        for (R_xlen_t i = 0; i < columns; ++i)
            SET_STRING_ELT(names, i, wideToCharsxp(columnNames[static_cast<size_t>(i)]));
        Rf_setAttrib(list, R_NamesSymbol, names);
        SEXP frameClass = PROTECT(Rf_mkString("data.frame"));
        Rf_setAttrib(list, R_ClassSymbol, frameClass);
        // R's compact form of the row names 1..rows.
        const R_xlen_t rows = columns > 0 ? Rf_xlength(VECTOR_ELT(list, 0)) : 0;
        SEXP rowNames = PROTECT(Rf_allocVector(INTSXP, rows > 0 ? 2 : 0));
        if (rows > 0) {
            INTEGER(rowNames)[0] = NA_INTEGER;
            INTEGER(rowNames)[1] = -static_cast<int>(rows);
        }
        Rf_setAttrib(list, R_RowNamesSymbol, rowNames);
        UNPROTECT(4);
        frame = list;
    });
    return frame;
}

bool ReadTable::widenedToDouble() const {
    for (const auto& column : m_Column)
        if (column->widenedToDouble()) return true;
    return false;
}

}  // namespace R
