#include "RValue.h"

#include "DataTable.h"
#include "JumpsAsExceptions.h"
#include "RCalls.h"
#include "VorpaException.h"

namespace R {

void Value::setupValueType(const Vorpa::ValueType& type, bool holdsLabels) {
    m_Value = makeColumn(-1, "Value", type, holdsLabels ? ColumnRole::Elements : ColumnRole::Values,
                         "setupColumn: unexpected type");
}

void Value::addValue(Vorpa::Value& val) {
    // One value: a column's first room, a thousand values, would be an 8 KB vector that R
    // takes from the C heap at every call, and whose frees at each garbage collection make
    // the heap give pages back only to fault them in again.
    m_Value->reserve(1);
    // A label becomes an R string as it comes, an allocation that may fail.
    jumpsAsExceptions([&] { m_Value->addValue(val); });
}

SEXP Value::createSExpr() {
    SEXP value = R_NilValue;
    jumpsAsExceptions([&] { value = m_Value->createSExpr(); });
    return value;
}

namespace {

// Whether a column is a bare vector of R's own, whose first value says all that a write of
// that value needs to know: no class, levels or other attribute tells how to read it.
bool isBareVector(SEXP column) {
    switch (TYPEOF(column)) {
        case LGLSXP:
        case INTSXP:
        case REALSXP:
        case CPLXSXP:
        case STRSXP:
        case RAWSXP:
            return ATTRIB(column) == R_NilValue;
        default:
            return false;
    }
}

// x[1L] of a bare vector, which R makes without reading the rest: a compact sequence stays
// unexpanded, and R's texts of numbers make the first text only.
Rcpp::RObject firstValue(SEXP vector) {
    Rcpp::RObject first;
    jumpsAsExceptions([&] {
        Rcpp::Shield<SEXP> one(Rf_ScalarInteger(1));
        Rcpp::Shield<SEXP> call(Rf_lang3(R_BracketSymbol, vector, one));
        first = Rf_eval(call, R_BaseEnv);
    });
    return first;
}

// Only the first value of the data is written: a bare vector, or the one column of a frame
// that is one, is cut to it first. Converting the whole of it (expanding a compact
// seq_len(3e9), or checking a million texts) asked for memory and time the write never used.
Rcpp::RObject firstRowOnly(SEXP data) {
    if (isBareVector(data)) return Rf_xlength(data) > 1 ? firstValue(data) : Rcpp::RObject(data);
    if (!Rf_inherits(data, "data.frame") || TYPEOF(data) != VECSXP || Rf_xlength(data) != 1)
        return Rcpp::RObject(data);
    SEXP column = VECTOR_ELT(data, 0);
    if (!isBareVector(column) || Rf_xlength(column) <= 1) return Rcpp::RObject(data);
    Rcpp::RObject first(firstValue(column));
    Rcpp::RObject cut;
    jumpsAsExceptions([&] {
        Rcpp::Shield<SEXP> shorter(Rf_shallow_duplicate(data));
        SET_VECTOR_ELT(shorter, 0, first);
        // Compact row names, as R gives a data frame of one row.
        Rcpp::Shield<SEXP> rowNames(Rf_allocVector(INTSXP, 2));
        INTEGER(rowNames)[0] = NA_INTEGER;
        INTEGER(rowNames)[1] = -1;
        Rf_setAttrib(shorter, R_RowNamesSymbol, rowNames);
        cut = shorter;
    });
    return cut;
}

}  // namespace

void Value::getValue(Vorpa::Value& dest) {
    if (!m_Df) throw Vorpa::VorpaException("Dataframe not set when trying to write Scalar");
    m_Converted = asDataFrame(firstRowOnly(m_Df));
    const R_xlen_t columns = Rf_xlength(m_Converted);
    if (columns > 1)
        throw Vorpa::VorpaException(
            "Writing to a scalar identifier requires 1 data frame dimension/column");
    if (columns == 0)
        throw Vorpa::VorpaException(
            "Writing to a scalar identifier requires a value: the data has no column");
    if (Rf_xlength(VECTOR_ELT(m_Converted, 0)) == 0)
        throw Vorpa::VorpaException(
            "Writing to a scalar identifier requires a value: the data has no row");
    m_Value->getValue(m_Converted, 0, dest);
}

}  // namespace R
