/*
 * Gives columns of different cell types one interface, so that code can hold them together and ask
 * each for its type and convertor at run time. ColumnFactory creates them as ColumnBase pointers;
 * Column just keeps what its constructor was given and has no setters.
 */
#ifndef VORPA4R_COLUMN_H
#define VORPA4R_COLUMN_H

#include <memory>
#include <string>
#include <vector>

#include "Convertors.h"
#include "Value.h"

namespace Vorpa {

// An identifier-side column: a name, a cell type and the convertor for its cells.
class ColumnBase {
  public:
    virtual bool isColumn() = 0;
    // Must stay virtual: the factory's columns are deleted through a ColumnBase pointer.
    virtual ~ColumnBase() = default;
    virtual std::wstring getName() = 0;
    virtual ValueType getType() = 0;
    virtual std::shared_ptr<IValueConvertor> getConvertor() = 0;
    // True for the labels of a set, index positions and element values alike.
    virtual bool holdsLabels() const = 0;
};

// No member uses T, so the compiler does not check it against the type or the convertor; whoever
// constructs a Column keeps them in step.
template <typename T>
class Column : public ColumnBase {
  public:
    Column(std::wstring name, ValueType type, std::shared_ptr<IValueConvertor> convertor,
           bool holdsLabels)
        : m_Name(std::move(name)),
          m_Type(type),
          m_Convertor(std::move(convertor)),
          m_HoldsLabels(holdsLabels) {}

    bool isColumn() override { return true; }
    std::wstring getName() override { return m_Name; }
    ValueType getType() override { return m_Type; }
    // Shares ownership, so a convertor obtained here may outlive its column.
    std::shared_ptr<IValueConvertor> getConvertor() override { return m_Convertor; }
    bool holdsLabels() const override { return m_HoldsLabels; }

  private:
    std::wstring m_Name;
    ValueType m_Type;
    std::shared_ptr<IValueConvertor> m_Convertor;
    bool m_HoldsLabels;
};

class ColumnFactory {
  public:
    static std::unique_ptr<ColumnBase> getIntegerColumn(const std::wstring& name);
    static std::unique_ptr<ColumnBase> getDoubleColumn(const std::wstring& name);
    static std::unique_ptr<ColumnBase> getStringColumn(const std::wstring& name);
    // Reports ValueType::Int just as getIntegerColumn does; holdsLabels and the convertor tell the
    // two apart.
    static std::unique_ptr<ColumnBase> getSetIntegerColumn(const std::wstring& name,
                                                           std::shared_ptr<SetIdentifier> set);
    static std::unique_ptr<ColumnBase> getSetStringColumn(const std::wstring& name,
                                                          std::shared_ptr<SetIdentifier> set);
};

}  // namespace Vorpa

#endif
