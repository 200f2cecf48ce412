#include "ValueExchange.h"

#include <algorithm>
#include <cwchar>

#include "EngineError.h"
#include "Text.h"

namespace vorpasim {
namespace {

void requireValues(const Identifier& identifier) {
    if (!identifier.holdsValues())
        throw EngineError(ErrorCode::WrongIdentifierType,
                          L"identifier " + inQuotes(identifier.name()) + L" holds no values");
}

// The tuple itself once checked; null for a scalar.
const int* checkedTuple(const Identifier& identifier, const int* tuple) {
    const int dimension = identifier.dimension();
    if (dimension == 0) return nullptr;
    if (tuple == nullptr)
        throw EngineError(ErrorCode::BadArgument, L"identifier " + inQuotes(identifier.name()) +
                                                      L" has " + std::to_wstring(dimension) +
                                                      L" dimensions but no tuple was given");
    for (int i = 0; i < dimension; ++i) {
        const ElementSet& set = identifier.domainSet(i);
        if (!set.contains(tuple[i]))
            throw EngineError(ErrorCode::ElementNotInSet,
                              L"identifier " + inQuotes(identifier.name()) + L": element " +
                                  std::to_wstring(tuple[i]) + L" at position " +
                                  std::to_wstring(i + 1) + L" is not in set " +
                                  inQuotes(set.name()));
    }
    return tuple;
}

std::wstring textOf(const VorpaValueW& value) {
    if (value.String == nullptr) return {};
    // Length counts the characters without the terminator; the text may also end earlier.
    const size_t most = value.Length > 0 ? static_cast<size_t>(value.Length) : 0;
    return std::wstring(value.String, wcsnlen(value.String, most));
}

double numberOf(const Identifier& identifier, const VorpaValueW& value) {
    switch (identifier.storage()) {
        case Storage::Double:
            return value.Double;
        case Storage::Binary:
            if (value.Int != 0 && value.Int != 1)
                throw EngineError(ErrorCode::BadValue,
                                  L"identifier " + inQuotes(identifier.name()) +
                                      L" is binary and cannot take the value " +
                                      std::to_wstring(value.Int));
            return value.Int;
        default:
            return value.Int;
    }
}

void putNumber(const Identifier& identifier, double number, VorpaValueW& value) {
    if (identifier.valueKind() == ValueKind::Number && identifier.storage() == Storage::Double)
        value.Double = number;
    else
        value.Int = static_cast<int>(number);
}

void putStored(const Identifier& identifier, const double* number, const std::wstring* text,
               VorpaValueW& value) {
    if (identifier.valueKind() == ValueKind::String) {
        static const std::wstring kEmpty;
        value.Length = copyToCallerBuffer(text ? *text : kEmpty, value.String, value.Length);
    } else {
        putNumber(identifier, number ? *number : 0.0, value);
    }
}

}  // namespace

void assignValue(Identifier& identifier, const int* tuple, const VorpaValueW& value) {
    requireValues(identifier);
    tuple = checkedTuple(identifier, tuple);
    switch (identifier.valueKind()) {
        case ValueKind::String: {
            std::wstring text = textOf(value);
            const bool isDefault = text.empty();
            identifier.texts().assign(tuple, std::move(text), isDefault);
            break;
        }
        case ValueKind::Element: {
            const ElementSet& range = *identifier.range()->asElementSet();
            if (value.Int != 0 && !range.contains(value.Int))
                throw EngineError(ErrorCode::ElementNotInSet,
                                  L"identifier " + inQuotes(identifier.name()) + L": element " +
                                      std::to_wstring(value.Int) + L" is not in its range set " +
                                      inQuotes(range.name()));
            identifier.numbers().assign(tuple, value.Int, value.Int == 0);
            break;
        }
        default: {
            const double number = numberOf(identifier, value);
            identifier.numbers().assign(tuple, number, number == 0.0);
            break;
        }
    }
}

void retrieveValue(Identifier& identifier, const int* tuple, VorpaValueW& value) {
    requireValues(identifier);
    tuple = checkedTuple(identifier, tuple);
    if (identifier.valueKind() == ValueKind::String)
        putStored(identifier, nullptr, identifier.texts().find(tuple), value);
    else
        putStored(identifier, identifier.numbers().find(tuple), nullptr, value);
}

bool nextValue(Identifier& identifier, IterationCursor& cursor, int* tuple, VorpaValueW& value) {
    requireValues(identifier);
    const auto deliver = [&](const auto& entry, auto putter) {
        if (!entry) return false;
        if (tuple != nullptr) std::copy_n(entry.tuple, identifier.dimension(), tuple);
        putter(*entry.value);
        return true;
    };
    if (identifier.valueKind() == ValueKind::String)
        return deliver(identifier.texts().next(cursor.texts), [&](const std::wstring& text) {
            putStored(identifier, nullptr, &text, value);
        });
    return deliver(identifier.numbers().next(cursor.numbers),
                   [&](double number) { putStored(identifier, &number, nullptr, value); });
}

}  // namespace vorpasim
