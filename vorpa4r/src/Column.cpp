/*
 * Builds columns by fixing three choices that must agree: the cell type, its ValueType tag and the
 * convertor. The public methods differ only in those choices, and each goes through makeColumn,
 * which works out from the convertor's type whether the column holds labels. The caller becomes
 * the sole owner of the column returned.
 */
#include "Column.h"

#include <type_traits>

namespace Vorpa {

namespace {
template <typename T, typename Convertor>
std::unique_ptr<ColumnBase> makeColumn(const std::wstring& name, ValueType type,
                                       std::shared_ptr<Convertor> convertor) {
    // Decided at compile time from the pointer's declared type: with T = int, SetConvertor<int>
    // gives true and StandardConvertor<int> false. A set convertor passed as a pointer to its base
    // would give false.
    const bool holdsLabels = std::is_same<Convertor, SetConvertor<T>>::value;
    return std::unique_ptr<ColumnBase>(
        new Column<T>(name, type, std::move(convertor), holdsLabels));
}
}  // namespace

std::unique_ptr<ColumnBase> ColumnFactory::getIntegerColumn(const std::wstring& name) {
    return makeColumn<int>(name, ValueType::Int, std::make_shared<StandardConvertor<int>>());
}

std::unique_ptr<ColumnBase> ColumnFactory::getDoubleColumn(const std::wstring& name) {
    return makeColumn<double>(name, ValueType::Double,
                              std::make_shared<StandardConvertor<double>>());
}

std::unique_ptr<ColumnBase> ColumnFactory::getStringColumn(const std::wstring& name) {
    return makeColumn<std::wstring>(name, ValueType::String,
                                    std::make_shared<StandardConvertor<std::wstring>>());
}

std::unique_ptr<ColumnBase> ColumnFactory::getSetIntegerColumn(const std::wstring& name,
                                                               std::shared_ptr<SetIdentifier> set) {
    // Both int arguments must match, or makeColumn would not see a set.
    return makeColumn<int>(name, ValueType::Int,
                           std::make_shared<SetConvertor<int>>(std::move(set)));
}

std::unique_ptr<ColumnBase> ColumnFactory::getSetStringColumn(const std::wstring& name,
                                                              std::shared_ptr<SetIdentifier> set) {
    return makeColumn<std::wstring>(name, ValueType::String,
                                    std::make_shared<SetConvertor<std::wstring>>(std::move(set)));
}

}  // namespace Vorpa
