/*
 * Moves values between callers' records and an identifier's store, singly through assign and
 * retrieve or in batches through next. The constructor reads the identifier's kind, storage and
 * dimension once, and the other methods choose by them which record field to use. Texts go to one
 * store; numbers and elements share the other, an element being kept as its number. assign and
 * retrieve check the caller's tuple first, while next hands out tuples that come from the store
 * itself. A refused tuple or value throws before anything is stored.
 */
#include "ValueExchange.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "EngineError.h"
#include "Text.h"

namespace vorpasim {
namespace {

std::wstring_view textOf(const VorpaValueW& value) {
    if (value.String == nullptr) return {};
    // Length counts the characters without the terminator; the text may also end earlier.
    const size_t most = value.Length > 0 ? static_cast<size_t>(value.Length) : 0;
    // wcsnlen stops at the terminator or after Length characters, so a text without a terminator
    // is not read past its Length. The view borrows the caller's characters and copies nothing.
    return std::wstring_view(value.String, wcsnlen(value.String, most));
}

}  // namespace

ValueExchange::ValueExchange(Identifier& identifier)
    : m_Identifier(identifier),
      m_Kind(identifier.valueKind()),
      m_Storage(identifier.storage()),
      m_Dimension(identifier.dimension()) {
    // Refused here because assign and retrieve treat whatever is neither text nor element as a
    // number, and would take this kind for one too.
    if (m_Kind == ValueKind::None)
        throw EngineError(ErrorCode::WrongIdentifierType,
                          L"identifier " + inQuotes(identifier.name()) + L" holds no values");
    if (m_Kind == ValueKind::Element && identifier.range() != nullptr)
        m_Range = identifier.range()->asElementSet();
}

const int* ValueExchange::checkedTuple(const int* tuple) const {
    // A scalar has no positions to check, and its key is null whatever pointer the caller passed.
    if (m_Dimension == 0) return nullptr;
    if (tuple == nullptr)
        throw EngineError(ErrorCode::BadArgument, L"identifier " + inQuotes(m_Identifier.name()) +
                                                      L" has " + std::to_wstring(m_Dimension) +
                                                      L" dimensions but no tuple was given");
    for (int i = 0; i < m_Dimension; ++i) {
        const ElementSet& set = m_Identifier.domainSet(i);
        if (!set.contains(tuple[i]))
            throw EngineError(ErrorCode::ElementNotInSet,
                              L"identifier " + inQuotes(m_Identifier.name()) + L": element " +
                                  std::to_wstring(tuple[i]) + L" at position " +
                                  std::to_wstring(i + 1) + L" is not in set " +
                                  inQuotes(set.name()));
    }
    return tuple;
}

double ValueExchange::numberOf(const VorpaValueW& value) const {
    switch (m_Storage) {
        case Storage::Double:
            return value.Double;
        case Storage::Binary:
            // The value is tested while still an int, so 2 or -1 is refused rather than rounded or
            // cut to a bit.
            if (value.Int != 0 && value.Int != 1)
                throw EngineError(ErrorCode::BadValue,
                                  L"identifier " + inQuotes(m_Identifier.name()) +
                                      L" is binary and cannot take the value " +
                                      std::to_wstring(value.Int));
            return value.Int;
        default:
            return value.Int;
    }
}

void ValueExchange::putNumber(double number, VorpaValueW& value) const {
    // Only numbers with Double storage use the Double field; elements and the other storages use
    // Int, matching what assign reads.
    if (m_Kind == ValueKind::Number && m_Storage == Storage::Double)
        value.Double = number;
    else
        value.Int = static_cast<int>(number);
}

void ValueExchange::assign(const int* tuple, const VorpaValueW& value) {
    tuple = checkedTuple(tuple);
    switch (m_Kind) {
        case ValueKind::String: {
            // The last argument marks the value as the default. Empty text, element 0 and number
            // 0.0 are the defaults, the same values retrieve gives when the store finds no entry.
            const std::wstring_view text = textOf(value);
            m_Identifier.texts().assign(tuple, text, text.empty());
            break;
        }
        case ValueKind::Element: {
            // Zero skips the range check because it stands for no element rather than for a member
            // of the set.
            if (value.Int != 0 && !m_Range->contains(value.Int))
                throw EngineError(ErrorCode::ElementNotInSet,
                                  L"identifier " + inQuotes(m_Identifier.name()) + L": element " +
                                      std::to_wstring(value.Int) + L" is not in its range set " +
                                      inQuotes(m_Range->name()));
            m_Identifier.numbers().assign(tuple, value.Int, value.Int == 0);
            break;
        }
        default: {
            const double number = numberOf(value);
            m_Identifier.numbers().assign(tuple, number, number == 0.0);
            break;
        }
    }
}

void ValueExchange::retrieve(const int* tuple, VorpaValueW& value) const {
    tuple = checkedTuple(tuple);
    if (m_Kind == ValueKind::String) {
        const auto text = m_Identifier.texts().find(tuple);
        // Length is read as the capacity before it is overwritten with the full size. With no
        // entry, the empty text still puts a terminator into a buffer that has room.
        value.Length =
            copyToCallerBuffer(text.value_or(std::wstring_view()), value.String, value.Length);
    } else {
        putNumber(m_Identifier.numbers().find(tuple).value_or(0.0), value);
    }
}

// Writes up to most entries from the cursor's place and returns how many. Tuples lie end to end:
// with two dimensions the third entry's tuple starts at tuples[4]. A null tuples array yields
// values only.
int ValueExchange::next(IterationCursor& cursor, int most, int* tuples, VorpaValueW* values) const {
    int n = 0;
    const auto deliver = [&](const int* tuple, auto put) {
        // Element by element: a tuple is a few numbers, which a call to copy memory costs more
        // than moving.
        int* to = tuples != nullptr ? tuples + static_cast<size_t>(n) * m_Dimension : nullptr;
        for (int i = 0; to != nullptr && i < m_Dimension; ++i) to[i] = tuple[i];
        put(values[n]);
        ++n;
    };
    // A negative count converted straight to size_t would become a huge one, so it asks for
    // nothing instead.
    const size_t wanted = most > 0 ? static_cast<size_t>(most) : 0;
    if (m_Kind == ValueKind::String) {
        m_Identifier.texts().nextMany(
            cursor.texts, wanted, [&](const int* tuple, std::wstring_view text) {
                deliver(tuple, [&](VorpaValueW& value) {
                    // Each record brings its own capacity in Length and gets the size needed back,
                    // so a text cut short in one record leaves the others unaffected.
                    value.Length = copyToCallerBuffer(text, value.String, value.Length);
                });
            });
    } else {
        m_Identifier.numbers().nextMany(
            cursor.numbers, wanted, [&](const int* tuple, double number) {
                deliver(tuple, [&](VorpaValueW& value) { putNumber(number, value); });
            });
    }
    return n;
}

}  // namespace vorpasim
