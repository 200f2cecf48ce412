/*
 * Reads one identifier through engine handles and prints it as a set listing, a single scalar line
 * or a table of values. print opens a handle by name, asks for its type and dimension, and picks
 * printSet or printValues. For values, domainSets finds the set behind each index position,
 * startWalk resets the engine's iteration, and nextValue then supplies one record at a time for
 * cell to format. Label lookups share a cache, and the further handles gathered on the way stay
 * with the reader until it is destroyed.
 */
#include "IdentifierTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "HostError.h"
#include "TextTable.h"
#include "Utf8.h"

namespace vorpahost {
namespace {

// kIndex is matched in domainSets alone; print has no case for it, so asking to show an index ends
// in the error for types without data.
enum TypeCode : int {
    kRootSet = VORPA_TYPE_SIMPLE_SET_ROOT,
    kSubset = VORPA_TYPE_SIMPLE_SET_SUBSET,
    kNumericParameter = VORPA_TYPE_PARAMETER_NUMERICS,
    kElementParameter = VORPA_TYPE_PARAMETER_ELEMENTS,
    kStringParameter = VORPA_TYPE_PARAMETER_STRINGS,
    kUnitParameter = VORPA_TYPE_PARAMETER_UNITS,
    kVariable = VORPA_TYPE_VARIABLE,
    kIndex = VORPA_TYPE_INDEX,
    kElementVariable = VORPA_TYPE_ELEMENT_VARIABLE,
};
constexpr int kStorageDouble = VORPA_STORAGE_DOUBLE;

class IdentifierReader {
  public:
    IdentifierReader(const EngineApi& api, const std::string& name) : m_Api(api), m_Name(name) {}

    void print(std::ostream& out) {
        int handle = 0;
        check(m_Api.VorpaIdentifierHandleCreateW(fromUtf8(m_Name).c_str(), nullptr, nullptr, 0,
                                                 &handle));
        ScopedHandle identifier(m_Api, handle);
        int type = 0, dimension = 0, sliced = 0;
        check(m_Api.VorpaAttributeType(handle, &type));
        check(m_Api.VorpaAttributeDimension(handle, &dimension, &sliced));
        switch (type) {
            case kRootSet:
            case kSubset:
                printSet(handle, out);
                return;
            case kNumericParameter:
            case kElementParameter:
            case kStringParameter:
            case kUnitParameter:
            case kVariable:
            case kElementVariable:
                printValues(handle, type, dimension, out);
                return;
            default:
                throw HostError(kExitErrorsRaised,
                                "cannot display '" + m_Name + "': identifier type " +
                                    std::to_string(type) + " holds no data to show");
        }
    }

  private:
    void check(int result) const {
        if (result == 0)
            throw HostError(kExitErrorsRaised,
                            "cannot display '" + m_Name + "': " + m_Api.lastError());
    }

    // Takes ownership of a handle the engine has just handed out.
    int adopt(int handle) {
        m_Handles.push_back(std::make_unique<ScopedHandle>(m_Api, handle));
        return handle;
    }

    std::wstring nameOf(int handle) const {
        return fetchText(
            [&](VorpaStringW* text) { return m_Api.VorpaAttributeNameW(handle, text); });
    }

    // Looks an element's name up once per set and serves repeats from m_Labels. The returned
    // reference stays good while more labels are added, because unordered_map does not move its
    // elements when it rehashes.
    const std::wstring& label(int setHandle, int element) {
        auto& labels = m_Labels[setHandle];
        auto it = labels.find(element);
        if (it == labels.end()) {
            std::wstring text = fetchText([&](VorpaStringW* name) {
                return m_Api.VorpaSetElementToNameW(setHandle, element, name);
            });
            // An element without a name still gets a visible cell: element 7 shows as #7.
            if (text.empty()) text = L"#" + std::to_wstring(element);
            it = labels.emplace(element, std::move(text)).first;
        }
        return it->second;
    }

    void printSet(int handle, std::ostream& out) {
        int card = 0;
        check(m_Api.VorpaValueCard(handle, &card));
        out << m_Name << " (set, " << card << (card == 1 ? " element" : " elements") << ")\n";
        TextTable table({fromUtf8(m_Name)}, {false});
        for (int ordinal = 1; ordinal <= card; ++ordinal) {
            int element = 0;
            check(m_Api.VorpaSetOrdinalToElement(handle, ordinal, &element));
            table.add({label(handle, element)});
        }
        table.print(out);
    }

    // The set of each domain position: an index stands for the set it runs over.
    std::vector<int> domainSets(int handle, int dimension) {
        // The engine fills in one handle per position, so the buffer is sized beforehand; a scalar
        // skips the call and gets an empty list.
        std::vector<int> declared(dimension, 0);
        if (dimension > 0) check(m_Api.VorpaAttributeDeclarationDomain(handle, declared.data()));
        std::vector<int> sets;
        for (int position : declared) {
            adopt(position);
            int type = 0;
            check(m_Api.VorpaAttributeType(position, &type));
            // For P(i,T) with i an index over S, declared holds the handles of i and T, and sets
            // becomes S, T: the same order as the tuple's positions.
            if (type == kIndex) {
                int set = 0;
                check(m_Api.VorpaAttributeDeclarationDomain(position, &set));
                sets.push_back(adopt(set));
            } else {
                sets.push_back(position);
            }
        }
        return sets;
    }

    // One pass over an identifier's values: the record the engine fills and the tuple it
    // belongs to, and what the values are.
    struct ValueWalk {
        enum Shape { Number, Integer, Text, Element };

        int handle;
        int dimension;
        Shape shape;
        int range;  // the element range's set, for element values
        std::vector<int> tuple;
        std::vector<wchar_t> text;
        VorpaValueW value{};
    };

    ValueWalk startWalk(int handle, int type, int dimension) {
        // The tuple gets at least one slot, so a scalar too hands the engine a real buffer.
        ValueWalk walk{handle,
                       dimension,
                       ValueWalk::Number,
                       0,
                       std::vector<int>(std::max(dimension, 1)),
                       std::vector<wchar_t>(4096)};
        if (type == kElementParameter || type == kElementVariable) {
            walk.shape = ValueWalk::Element;
            int set = 0;
            check(m_Api.VorpaAttributeElementRange(handle, &set));
            walk.range = adopt(set);
        } else if (type == kStringParameter) {
            walk.shape = ValueWalk::Text;
        } else {
            // Numeric and unit parameters and variables all land here; the storage type, not the
            // identifier type, decides between floating-point and integer output.
            int storage = 0;
            check(m_Api.VorpaAttributeStorage(handle, &storage));
            walk.shape = storage == kStorageDouble ? ValueWalk::Number : ValueWalk::Integer;
        }
        // Has to precede the first nextValue, which continues from wherever the handle's iteration
        // stands.
        check(m_Api.VorpaValueResetHandle(handle));
        return walk;
    }

    bool nextValue(ValueWalk& walk) {
        // Length works both ways: here it offers the buffer's size, and cell later reads the
        // engine's reported length from it, so it must be set again before each call.
        walk.value.Length = static_cast<int>(walk.text.size());
        walk.value.String = walk.text.data();
        return m_Api.VorpaValueNextW(walk.handle, walk.tuple.data(), &walk.value) != 0;
    }

    std::wstring cell(ValueWalk& walk) {
        const VorpaValueW& value = walk.value;
        switch (walk.shape) {
            case ValueWalk::Text:
                // A 5000-character string exceeds the 4096-character buffer, so its Length sends
                // it to retrieveLongText for a second read; one that fits is taken up to its
                // terminating NUL.
                if (value.Length <= static_cast<int>(walk.text.size())) return walk.text.data();
                return retrieveLongText(
                    walk.handle, walk.dimension > 0 ? walk.tuple.data() : nullptr, value.Length);
            case ValueWalk::Element:
                // Element 0 means no element and shows blank, without going through label, where a
                // nameless 0 would become #0.
                return value.Int == 0 ? L"" : label(walk.range, value.Int);
            case ValueWalk::Integer:
                return std::to_wstring(value.Int);
            case ValueWalk::Number:
                break;
        }
        char number[64];
        // Fifteen significant digits hide binary rounding: 0.1 prints as 0.1, where seventeen
        // would give 0.10000000000000001.
        std::snprintf(number, sizeof number, "%.15g", value.Double);
        return fromUtf8(number);
    }

    void printValues(int handle, int type, int dimension, std::ostream& out) {
        const std::vector<int> sets = domainSets(handle, dimension);
        ValueWalk walk = startWalk(handle, type, dimension);
        const bool isNumeric = walk.shape == ValueWalk::Number || walk.shape == ValueWalk::Integer;
        if (dimension == 0) {
            // When the walk yields nothing, a scalar shows 0 for numbers, a blank for elements and
            // an empty pair of quotes for strings.
            const std::wstring shown = nextValue(walk) ? cell(walk) : (isNumeric ? L"0" : L"");
            out << m_Name << " = "
                << toUtf8(walk.shape == ValueWalk::Text ? L"\"" + shown + L"\"" : shown) << '\n';
            return;
        }
        std::vector<std::wstring> titles;
        std::vector<bool> right;
        for (int set : sets) {
            titles.push_back(nameOf(set));
            right.push_back(false);
        }
        titles.push_back(fromUtf8(m_Name));
        right.push_back(isNumeric);
        TextTable table(titles, right);
        // Rows are collected first because the heading's count is known only when the walk ends.
        // Tuple position i is labelled from sets[i], so both must keep the same order.
        while (nextValue(walk)) {
            std::vector<std::wstring> row;
            for (int i = 0; i < dimension; ++i) row.push_back(label(sets[i], walk.tuple[i]));
            row.push_back(cell(walk));
            table.add(std::move(row));
        }
        out << m_Name << " (" << table.rows() << (table.rows() == 1 ? " value" : " values")
            << ")\n";
        table.print(out);
    }

    // Reads the value at one tuple again, handing fetchText the length the engine reported; tuple
    // is null for a scalar.
    std::wstring retrieveLongText(int handle, int* tuple, int length) {
        std::wstring text;
        check(fetchText<VorpaValueW>(
            [&](VorpaValueW* value) { return m_Api.VorpaValueRetrieveW(handle, tuple, value); },
            text, static_cast<size_t>(length)));
        return text;
    }

    const EngineApi& m_Api;
    std::string m_Name;
    // Holds the domain, index and range handles for the reader's lifetime, since the lists,
    // walk.range and the keys of m_Labels are bare handle numbers.
    std::vector<std::unique_ptr<ScopedHandle>> m_Handles;
    std::unordered_map<int, std::unordered_map<int, std::wstring>> m_Labels;
};

}  // namespace

void printIdentifier(const EngineApi& api, const std::string& name, std::ostream& out) {
    IdentifierReader(api, name).print(out);
}

}  // namespace vorpahost
