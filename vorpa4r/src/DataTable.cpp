/*
 * Builds the typed R columns of a table: setupColumns walks the column names and has makeColumn
 * pick each column's class from its value type.
 */
#include "DataTable.h"

#include <stdexcept>

#include "TextConversion.h"

namespace R {

std::shared_ptr<IColumn> makeColumn(int id, const std::string& name, Vorpa::ValueType type,
                                    ColumnRole role, const char* message) {
    // There is no default case, so a value outside these three falls through to the throw.
    switch (type) {
        case Vorpa::ValueType::String:
            return std::make_shared<Column<Rcpp::CharacterVector>>(id, name, role);
        case Vorpa::ValueType::Double:
            return std::make_shared<NumberColumn<REALSXP>>(id, name, role);
        case Vorpa::ValueType::Int:
            return std::make_shared<NumberColumn<INTSXP>>(id, name, role);
    }
    throw std::runtime_error(message);
}

void DataTable::setupColumns(const std::vector<std::wstring>& names,
                             const std::vector<Vorpa::ValueType>& types,
                             const std::vector<bool>& holdsLabels) {
    // Clearing first lets go of the columns of an earlier setup; after a throw midway, the slots
    // not yet reached hold null.
    m_Column.clear();
    m_Column.resize(names.size());
    m_Names = names;
    for (size_t i = 0; i < names.size(); ++i) {
        // Names go to R as UTF-8, so that no locale garbles or refuses them.
        // The last column is the value.
        const ColumnRole labels = i + 1 == names.size() ? ColumnRole::Elements : ColumnRole::Labels;
        // With three names, label columns 0 and 1 get Labels and column 2 gets Elements. at()
        // throws std::out_of_range when either list is shorter than names.
        m_Column[i] = makeColumn(static_cast<int>(i), Vorpa::wideToUtf8(names[i]), types.at(i),
                                 holdsLabels.at(i) ? labels : ColumnRole::Values,
                                 "setupColumns: unexpected type");
    }
}

}  // namespace R
