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

void Value::getValue(Vorpa::Value& dest) {
    if (!m_Df) throw Vorpa::VorpaException("Dataframe not set when trying to write Scalar");
    m_Converted = asDataFrame(m_Df);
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
