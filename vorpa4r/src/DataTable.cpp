#include "DataTable.h"

#include <stdexcept>

#include "TextConversion.h"

namespace R {

std::shared_ptr<IColumn> makeColumn(int id, const std::string& name, Vorpa::ValueType type,
                                    const char* message) {
    switch (type) {
        case Vorpa::ValueType::String:
            return std::make_shared<Column<Rcpp::CharacterVector>>(id, name);
        case Vorpa::ValueType::Double:
            return std::make_shared<Column<Rcpp::NumericVector>>(id, name);
        case Vorpa::ValueType::Int:
            return std::make_shared<Column<Rcpp::IntegerVector>>(id, name);
    }
    throw std::runtime_error(message);
}

void DataTable::setupColumns(const std::vector<std::wstring>& names,
                             const std::vector<Vorpa::ValueType>& types) {
    m_Column.clear();
    m_Column.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // Names go to R as UTF-8, so that no locale garbles or refuses them.
        m_Column[i] = makeColumn(static_cast<int>(i), Vorpa::wideToUtf8(names[i]), types.at(i),
                                 "setupColumns: unexpected type");
    }
}

}  // namespace R
