#include "DataTable.h"

#include <set>
#include <stdexcept>

#include "TextConversion.h"

namespace R {

std::vector<std::string> frameColumnNames(const std::vector<std::wstring>& names) {
    std::vector<std::string> unique;
    std::set<std::string> used;
    for (const std::wstring& name : names) used.insert(Vorpa::wideToUtf8(name));
    std::set<std::string> seen;
    for (const std::wstring& wide : names) {
        std::string name = Vorpa::wideToUtf8(wide);
        if (!seen.insert(name).second) {
            std::string candidate;
            for (int k = 1;; ++k) {
                candidate = name + "." + std::to_string(k);
                if (used.insert(candidate).second) break;
            }
            name = candidate;
        }
        unique.push_back(name);
    }
    return unique;
}

std::shared_ptr<IColumn> makeColumn(int id, const std::string& name, Vorpa::ValueType type,
                                    ColumnRole role, const char* message) {
    switch (type) {
        case Vorpa::ValueType::String:
            return std::make_shared<Column<Rcpp::CharacterVector>>(id, name, role);
        case Vorpa::ValueType::Double:
            return std::make_shared<Column<Rcpp::NumericVector>>(id, name, role);
        case Vorpa::ValueType::Int:
            return std::make_shared<Column<Rcpp::IntegerVector>>(id, name, role);
    }
    throw std::runtime_error(message);
}

void DataTable::setupColumns(const std::vector<std::wstring>& names,
                             const std::vector<Vorpa::ValueType>& types,
                             const std::vector<bool>& holdsLabels) {
    m_Column.clear();
    m_Column.resize(names.size());
    m_Names = names;
    for (size_t i = 0; i < names.size(); ++i) {
        // Names go to R as UTF-8, so that no locale garbles or refuses them.
        m_Column[i] = makeColumn(static_cast<int>(i), Vorpa::wideToUtf8(names[i]), types.at(i),
                                 holdsLabels.at(i) ? ColumnRole::Labels : ColumnRole::Values,
                                 "setupColumns: unexpected type");
    }
}

}  // namespace R
