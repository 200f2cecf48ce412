#ifndef VORPA4R_RVALUE_H
#define VORPA4R_RVALUE_H

#include <memory>

#include "IValue.h"
#include "RColumn.h"

namespace R {

// The value of a scalar: read into an R vector of length 1, or written from row 0 of the
// first column of whatever R object SetData was given.
class Value : public Vorpa::IValue {
  public:
    Value() = default;
    explicit Value(SEXP df) : m_Df(df) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    void setupValueType(const Vorpa::ValueType& type, bool holdsLabels) override;
    void addValue(Vorpa::Value& val) override;
    void getValue(Vorpa::Value& dest) override;
    SEXP createSExpr();
    // After createSExpr: whether the value had to become double to keep it.
    bool widenedToDouble() const { return m_Value && m_Value->widenedToDouble(); }

  private:
    std::shared_ptr<IColumn> m_Value;
    SEXP m_Df = nullptr;
    // Keeps the data frame that getValue converted alive while cells point into it.
    Rcpp::DataFrame m_Converted;
};

}  // namespace R

#endif
