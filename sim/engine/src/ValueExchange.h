// Moving values between an identifier's store and the caller's value records.
#ifndef VORPA_SIM_VALUE_EXCHANGE_H
#define VORPA_SIM_VALUE_EXCHANGE_H

#include <string>

#include "Identifier.h"
#include "vorpa3.h"

namespace vorpasim {

// Where a handle stands in its identifier's iteration.
struct IterationCursor {
    ValueStore<double>::Cursor numbers;
    ValueStore<std::wstring>::Cursor texts;
    void reset() {
        numbers.reset();
        texts.reset();
    }
};

// One identifier's values as the caller's records carry them. What the identifier holds
// and how it stores it are looked up once, so that a call of many values pays for them once,
// not per value; an exchange is also made for every single value, so it allocates nothing.
// Both directions check that every tuple element belongs to its position's set (a null
// tuple is the scalar's) and throw EngineError otherwise. Valid while the identifier's
// declaration stays as it is.
class ValueExchange {
  public:
    // Throws EngineError for an identifier that holds no values.
    explicit ValueExchange(Identifier& identifier);

    void assign(const int* tuple, const VorpaValueW& value);
    void retrieve(const int* tuple, VorpaValueW& value) const;
    // Fills up to `most` records (and their tuples, `dimension()` elements each, where
    // `tuples` is not null) with the values after the cursor's, in ascending tuple order;
    // returns how many.
    int next(IterationCursor& cursor, int most, int* tuples, VorpaValueW* values) const;
    int dimension() const { return m_Dimension; }

  private:
    // The tuple itself once checked; null for a scalar.
    const int* checkedTuple(const int* tuple) const;
    double numberOf(const VorpaValueW& value) const;
    void putNumber(double number, VorpaValueW& value) const;

    Identifier& m_Identifier;
    ValueKind m_Kind;
    Storage m_Storage;
    int m_Dimension;
    const ElementSet* m_Range = nullptr;
};

}  // namespace vorpasim

#endif
