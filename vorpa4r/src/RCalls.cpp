#include "RCalls.h"

#include "InterruptsHeld.h"

namespace R {

namespace {
// base::allowInterrupts puts back "held" as R's own 1, not as the data call's mark.
class KeepsHoldMark {
  public:
    KeepsHoldMark() : m_Mark(InterruptsHeld::flag()) {}
    ~KeepsHoldMark() { InterruptsHeld::flag() = m_Mark; }
    KeepsHoldMark(const KeepsHoldMark&) = delete;
    KeepsHoldMark& operator=(const KeepsHoldMark&) = delete;

  private:
    int m_Mark;
};
}  // namespace

SEXP evalInterruptible(SEXP call) {
    const KeepsHoldMark mark;
    Rcpp::Shield<SEXP> allow(
        Rf_lang3(R_DoubleColonSymbol, R_BaseSymbol, Rf_install("allowInterrupts")));
    Rcpp::Shield<SEXP> allowed(Rf_lang2(allow, call));
    return Rcpp::Rcpp_fast_eval(allowed, R_GlobalEnv);
}

SEXP callInterruptible(const char* function, SEXP x) {
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install(function), x));
    return evalInterruptible(call);
}

Rcpp::DataFrame asDataFrame(SEXP data) {
    if (Rf_inherits(data, "data.frame")) return Rcpp::DataFrame(data);
    Rcpp::RObject frame(callInterruptible("as.data.frame", data));
    return Rcpp::DataFrame(frame);
}

}  // namespace R
