#ifndef VORPA4R_MULTIDIMIDENTIFIER_H
#define VORPA4R_MULTIDIMIDENTIFIER_H

#include <memory>
#include <string>
#include <vector>

#include "BaseIdentifier.h"
#include "Column.h"
#include "DataTable.h"
#include "IValue.h"
#include "SetIdentifier.h"
#include "TextArena.h"
#include "VorpaException.h"

namespace Vorpa {

// A parameter or variable of any dimension: moves all its values between the engine and
// an R-side table (or, for a scalar, a single R value).
class MultiDimIdentifier : public BaseIdentifier {
  public:
    enum StorageType { STRING = 0, INTEGER = 1, DOUBLE = 2, ELEMENT = 3 };

    MultiDimIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                       std::shared_ptr<IVorpa> api, int handle,
                       std::vector<std::shared_ptr<SetIdentifier>> domain, StorageType storageType,
                       std::shared_ptr<SetIdentifier> range);

    size_t getDimension() const { return m_Domain.size(); }
    void setModeForNewElements(int mode);
    // The engine stores the values as binary: only 0 and 1 are written. Checked with the
    // rest of the input, before the identifier is emptied.
    void requireBinaryValues() { m_BinaryValues = true; }
    void storeTo(IReadTable& dt);
    bool loadFrom(R::IWriteTable& wt);
    // Assigns the table's rows and keeps every other stored value; all or nothing like
    // loadFrom.
    bool updateFrom(R::IWriteTable& wt);
    bool storeScalarTo(IValue& scalarValue);
    bool loadScalarFrom(IValue& scalarValue);

  private:
    // A value held for a later engine call, in half the record's size: which member is
    // meant follows from the storage type.
    union CompactValue {
        double Double;
        int Int;
        const wchar_t* String;
    };
    CompactValue pack(const VorpaValueW& value) const;
    VorpaValueW unpack(CompactValue value) const;

    // The values an identifier held before a write: the engine may still refuse a value that
    // passed every check of ours, and the identifier must then get its old values back.
    struct Snapshot {
        std::vector<int> tuples;            // getDimension() entries per value
        std::vector<CompactValue> values;   // numbers and elements
        std::vector<const wchar_t*> texts;  // string values, in textCopies
        TextArena textCopies;
    };
    bool write(R::IWriteTable& wt, bool replaceAll);
    Snapshot takeSnapshot();
    // The values stored at the given tuples, the default where none is.
    Snapshot takeSnapshotOf(std::vector<int>& tuples, size_t count);
    // Calls visit(tuple, value) for every stored value in the engine's order, each text whole;
    // `stored` is the number of values the engine reported, or -1.
    template <class Visit>
    void forEachStoredValue(Visit visit, int stored);
    template <class Visit>
    void forEachStoredValueInBatches(Visit visit, int stored);
    // Assigns count values, tuple r at tuples[r * dimension] and value valueAt(r), in order,
    // in batches where the engine takes arrays. False when the engine refused a value; it
    // stops there unless pastRefusals.
    template <class ValueAt>
    bool assignAll(std::vector<int>& tuples, size_t count, ValueAt valueAt, bool pastRefusals);
    void restore(Snapshot& before, bool emptyFirst) noexcept;

    void setupColumns();
    void checkBinary(int value, size_t row) const;
    // The refusal of a data frame with another number of columns than the identifier has.
    VorpaException columnMismatch(int columns) const;
    std::vector<std::wstring> columnNames() const;
    void setupTableColumns(IDataTable* dt);
    // Fetches a string value again, with a buffer that fits, when the first fetch was cut.
    void completeText(int* tuple, VorpaValueW& value, int capacity, std::vector<wchar_t>& buffer);

    std::vector<std::shared_ptr<SetIdentifier>> m_Domain;
    StorageType m_StorageType;
    std::shared_ptr<SetIdentifier> m_Range;
    std::vector<std::unique_ptr<ColumnBase>> m_Columns;
    std::unique_ptr<ColumnBase> m_Value;
    int modeForUnknownElements = 0;
    bool m_BinaryValues = false;
};

}  // namespace Vorpa

#endif
