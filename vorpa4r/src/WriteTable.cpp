#include "WriteTable.h"

#include <climits>
#include <functional>
#include <stdexcept>

#include "ColumnInput.h"
#include "ColumnNames.h"
#include "RCalls.h"
#include "RText.h"
#include "VorpaException.h"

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

namespace {
// A name or a call in a column is data to write, not code to run: as the argument of a
// conversion it would be evaluated. Its type is refused with its column.
bool isCode(SEXP column) { return TYPEOF(column) == SYMSXP || TYPEOF(column) == LANGSXP; }

// A vector's rows are its length, the length of its as.list, and a matrix's or an array's
// are its first extent; only other objects need converting. `where` names the column in
// the refusal of an object that as.list cannot convert (an external pointer, an S4 object).
R_xlen_t rowsOf(SEXP column, const std::function<std::string()>& where) {
    SEXP dim = Rf_getAttrib(column, R_DimSymbol);
    if (TYPEOF(dim) == INTSXP && Rf_xlength(dim) >= 2) return INTEGER(dim)[0];
    // A POSIXlt is a list of fields; its own length method counts its times.
    if (isTimeFields(column)) return timeCount(column, where());
    if (Rf_isVectorAtomic(column) || TYPEOF(column) == VECSXP || isCode(column))
        return Rf_xlength(column);
    // as.list would make a list of what an environment holds, or of a function's arguments
    // and body, and count that as rows.
    switch (TYPEOF(column)) {
        case ENVSXP:
        case CLOSXP:
        case BUILTINSXP:
        case SPECIALSXP:
            throw Vorpa::VorpaException(
                "Data of type " + std::string(Rf_type2char(TYPEOF(column))) + " in " + where() +
                " cannot be written: a column holds one value a row");
        default:
            break;
    }
    SEXP list = callInterruptibleNamingErrors(
        "as.list", column,
        "Data of type " + std::string(Rf_type2char(TYPEOF(column))) + " in " + where() +
            " cannot be written: as.list failed: ");
    return TYPEOF(list) == VECSXP ? Rf_xlength(list) : Rcpp::List(list).size();
}

bool isListObject(SEXP column) { return OBJECT(column) && TYPEOF(column) == VECSXP; }

// Columns whose length is no count of rows, left out when the rows are counted; a POSIXlt
// counts its rows by its own method.
bool isUncounted(SEXP column) {
    return (isListObject(column) && !isTimeFields(column)) || isCode(column);
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = text[0] - 'a' + 'A';
    return text;
}
}  // namespace

int WriteTable::columnSize() {
    if (m_Column.empty()) return -1;
    if (Rf_xlength(m_Df) == 0) throw Rcpp::index_out_of_bounds("index out of bounds");
    // A list dressed up as a data frame can have columns longer than its first: their extra
    // rows would be dropped without a word. Objects built on lists (a POSIXlt, a data frame)
    // are left to their conversion, which refuses them or knows their rows; their length
    // is no count of rows, so the columns are measured by the first column of another kind.
    const IColumn* first = nullptr;
    for (const auto& column : m_Column)
        if (!isUncounted(VECTOR_ELT(m_Df, column->position())) &&
            (first == nullptr || column->position() < first->position()))
            first = column.get();
    if (first == nullptr)
        return static_cast<int>(
            rowsOf(VECTOR_ELT(m_Df, 0), [] { return std::string("column 1"); }));
    const R_xlen_t rows =
        rowsOf(VECTOR_ELT(m_Df, first->position()), [&] { return first->describe(m_Df); });
    for (const auto& column : m_Column) {
        SEXP values = VECTOR_ELT(m_Df, column->position());
        if (isUncounted(values)) continue;
        if (const R_xlen_t length = rowsOf(values, [&] { return column->describe(m_Df); });
            length != rows)
            throw Vorpa::VorpaException(capitalised(column->describe(m_Df)) + " has " +
                                        std::to_string(length) + " rows and " +
                                        first->describe(m_Df) + " has " + std::to_string(rows) +
                                        ": the columns of a data frame must be equally long");
    }
    // Rows are counted in ints on the way to the engine: a longer frame would lose its rows
    // beyond, or all of them, and the write would still succeed.
    if (rows > INT_MAX)
        throw Vorpa::VorpaException(capitalised(first->describe(m_Df)) + " has " +
                                    std::to_string(rows) + " rows, more than the " +
                                    std::to_string(INT_MAX) + " that one write can take");
    return static_cast<int>(rows);
}

int WriteTable::size() { return static_cast<int>(Rf_xlength(m_Df)); }

}  // namespace R
