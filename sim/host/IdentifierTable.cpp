#include "IdentifierTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "HostError.h"
#include "Text.h"
#include "TextTable.h"

namespace vorpahost {
namespace {

enum TypeCode : int {
    kRootSet = 1,
    kSubset = 2,
    kNumericParameter = 30,
    kElementParameter = 31,
    kStringParameter = 32,
    kUnitParameter = 33,
    kVariable = 40,
    kIndex = 60,
    kElementVariable = 70,
};
constexpr int kStorageDouble = 1;

class IdentifierReader {
  public:
    IdentifierReader(const EngineApi& api, const std::string& name) : m_Api(api), m_Name(name) {}

    void print(std::ostream& out) {
        int handle = 0;
        check(m_Api.VorpaIdentifierHandleCreateW(vorpasim::fromUtf8(m_Name).c_str(), nullptr,
                                                 nullptr, 0, &handle));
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

    const std::wstring& label(int setHandle, int element) {
        auto& labels = m_Labels[setHandle];
        auto it = labels.find(element);
        if (it == labels.end()) {
            std::wstring text = fetchText([&](VorpaStringW* name) {
                return m_Api.VorpaSetElementToNameW(setHandle, element, name);
            });
            if (text.empty()) text = L"#" + std::to_wstring(element);
            it = labels.emplace(element, std::move(text)).first;
        }
        return it->second;
    }

    void printSet(int handle, std::ostream& out) {
        int card = 0;
        check(m_Api.VorpaValueCard(handle, &card));
        out << m_Name << " (set, " << card << (card == 1 ? " element" : " elements") << ")\n";
        TextTable table({vorpasim::fromUtf8(m_Name)}, {false});
        for (int ordinal = 1; ordinal <= card; ++ordinal) {
            int element = 0;
            check(m_Api.VorpaSetOrdinalToElement(handle, ordinal, &element));
            table.add({label(handle, element)});
        }
        table.print(out);
    }

    // The set of each domain position: an index stands for the set it runs over.
    std::vector<int> domainSets(int handle, int dimension) {
        std::vector<int> declared(dimension, 0);
        if (dimension > 0) check(m_Api.VorpaAttributeDeclarationDomain(handle, declared.data()));
        std::vector<int> sets;
        for (int position : declared) {
            adopt(position);
            int type = 0;
            check(m_Api.VorpaAttributeType(position, &type));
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

    void printValues(int handle, int type, int dimension, std::ostream& out) {
        const bool isElement = type == kElementParameter || type == kElementVariable;
        const bool isString = type == kStringParameter;
        int storage = 0;
        check(m_Api.VorpaAttributeStorage(handle, &storage));
        const bool isDouble = !isElement && !isString && storage == kStorageDouble;
        int range = 0;
        if (isElement) {
            int set = 0;
            check(m_Api.VorpaAttributeElementRange(handle, &set));
            range = adopt(set);
        }
        const std::vector<int> sets = domainSets(handle, dimension);

        std::vector<int> tuple(std::max(dimension, 1));
        std::vector<wchar_t> text(4096);
        const auto cell = [&](const VorpaValueW& value) -> std::wstring {
            if (isString) {
                if (value.Length <= static_cast<int>(text.size())) return text.data();
                return retrieveLongText(handle, dimension > 0 ? tuple.data() : nullptr,
                                        value.Length);
            }
            if (isElement) return value.Int == 0 ? L"" : label(range, value.Int);
            if (!isDouble) return std::to_wstring(value.Int);
            char number[64];
            std::snprintf(number, sizeof number, "%.15g", value.Double);
            return vorpasim::fromUtf8(number);
        };
        const auto nextValue = [&](VorpaValueW& value) {
            value.Length = static_cast<int>(text.size());
            value.String = text.data();
            return m_Api.VorpaValueNextW(handle, tuple.data(), &value) != 0;
        };

        if (dimension == 0) {
            VorpaValueW value{};
            check(m_Api.VorpaValueResetHandle(handle));
            std::wstring shown =
                nextValue(value) ? cell(value) : (isString || isElement ? L"" : L"0");
            out << m_Name << " = " << vorpasim::toUtf8(isString ? L"\"" + shown + L"\"" : shown)
                << '\n';
            return;
        }
        std::vector<std::wstring> titles;
        std::vector<bool> right;
        for (int set : sets) {
            titles.push_back(nameOf(set));
            right.push_back(false);
        }
        titles.push_back(vorpasim::fromUtf8(m_Name));
        right.push_back(!isString && !isElement);
        TextTable table(titles, right);
        check(m_Api.VorpaValueResetHandle(handle));
        VorpaValueW value{};
        while (nextValue(value)) {
            std::vector<std::wstring> row;
            for (int i = 0; i < dimension; ++i) row.push_back(label(sets[i], tuple[i]));
            row.push_back(cell(value));
            table.add(std::move(row));
        }
        out << m_Name << " (" << table.rows() << (table.rows() == 1 ? " value" : " values")
            << ")\n";
        table.print(out);
    }

    std::wstring retrieveLongText(int handle, int* tuple, int length) {
        std::vector<wchar_t> buffer(static_cast<size_t>(length));
        VorpaValueW value{};
        value.Length = length;
        value.String = buffer.data();
        check(m_Api.VorpaValueRetrieveW(handle, tuple, &value));
        return buffer.data();
    }

    const EngineApi& m_Api;
    std::string m_Name;
    std::vector<std::unique_ptr<ScopedHandle>> m_Handles;
    std::unordered_map<int, std::unordered_map<int, std::wstring>> m_Labels;
};

}  // namespace

void printIdentifier(const EngineApi& api, const std::string& name, std::ostream& out) {
    IdentifierReader(api, name).print(out);
}

}  // namespace vorpahost
