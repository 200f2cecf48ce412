// Moving single values between an identifier's store and the caller's value records.
#ifndef VORPA_SIM_VALUE_EXCHANGE_H
#define VORPA_SIM_VALUE_EXCHANGE_H

#include "Identifier.h"
#include "vorpa3.h"

namespace vorpasim {

// Both directions check that every tuple element belongs to its position's set (a null
// tuple is the scalar's) and throw EngineError otherwise.
void assignValue(Identifier& identifier, const int* tuple, const VorpaValueW& value);
void retrieveValue(Identifier& identifier, const int* tuple, VorpaValueW& value);

// Where a handle stands in its identifier's iteration.
struct IterationCursor {
    ValueStore<double>::Cursor numbers;
    ValueStore<std::wstring>::Cursor texts;
    void reset() {
        numbers.reset();
        texts.reset();
    }
};

// The next stored value in ascending tuple order; false after the last.
bool nextValue(Identifier& identifier, IterationCursor& cursor, int* tuple, VorpaValueW& value);

}  // namespace vorpasim

#endif
