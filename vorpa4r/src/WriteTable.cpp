#include "WriteTable.h"

namespace R {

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
