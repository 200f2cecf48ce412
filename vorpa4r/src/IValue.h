#ifndef VORPA4R_IVALUE_H
#define VORPA4R_IVALUE_H

#include "Value.h"

namespace Vorpa {

// The single value of a scalar identifier, on the R side.
class IValue {
  public:
    virtual ~IValue() = default;
    // holdsLabels: the value is an element of a set, given by its label.
    virtual void setupValueType(const ValueType& type, bool holdsLabels) = 0;
    virtual void addValue(Value& val) = 0;
    virtual void getValue(Value& dest) = 0;
};

}  // namespace Vorpa

#endif
