#include "WriteTable.h"

#include <stdexcept>

#include "ColumnNames.h"
#include "RText.h"

namespace R {

void WriteTable::setupColumns(const std::vector<std::wstring>& names,
                              const std::vector<Vorpa::ValueType>& types,
                              const std::vector<bool>& holdsLabels) {
    DataTable::setupColumns(names, types, holdsLabels);
    const std::vector<int> positions = positionsByName(names);
    for (size_t j = 0; j < positions.size(); ++j) m_Column[j]->readFrom(positions[j]);
}

std::vector<int> WriteTable::positionsByName(const std::vector<std::wstring>& names) const {
    const std::vector<std::wstring> expected = dataFrameColumnNames(names);
    SEXP given = Rf_getAttrib(m_Df, R_NamesSymbol);
    if (TYPEOF(given) != STRSXP || Rf_xlength(given) != static_cast<R_xlen_t>(expected.size()))
        return std::vector<int>();
    std::vector<int> positions(expected.size(), -1);
    for (R_xlen_t k = 0; k < Rf_xlength(given); ++k) {
        if (STRING_ELT(given, k) == NA_STRING) return std::vector<int>();
        std::wstring name;
        try {
            name = charsxpToWide(STRING_ELT(given, k));
        } catch (const std::runtime_error&) {
            return std::vector<int>();
        }
        size_t j = 0;
        while (j < expected.size() && (expected[j] != name || positions[j] >= 0)) ++j;
        if (j == expected.size()) return std::vector<int>();
        positions[j] = static_cast<int>(k);
    }
    return positions;
}

void WriteTable::getRow(int pos, std::vector<Vorpa::Value>& v) {
    for (size_t j = 0; j < m_Column.size(); ++j) m_Column[j]->getValue(m_Df, pos, v[j]);
}

int WriteTable::columnSize() {
    if (m_Column.empty()) return -1;
    if (Rf_xlength(m_Df) == 0) throw Rcpp::index_out_of_bounds("index out of bounds");
    SEXP first = VECTOR_ELT(m_Df, 0);
    // A vector's length is the length of its as.list; only other objects need converting.
    if (Rf_isVectorAtomic(first) || TYPEOF(first) == VECSXP)
        return static_cast<int>(Rf_xlength(first));
    return static_cast<int>(Rcpp::List(first).size());
}

int WriteTable::size() { return static_cast<int>(Rf_xlength(m_Df)); }

}  // namespace R
