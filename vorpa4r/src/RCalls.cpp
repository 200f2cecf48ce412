#include "RCalls.h"

#include "InterruptsHeld.h"
#include "VorpaException.h"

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

namespace {
// The class says data frame, the type may not: R's own functions would refuse a data frame
// that is no list with an error that jumps over the write's frames, and its handles.
Rcpp::DataFrame listFrame(SEXP frame) {
    if (TYPEOF(frame) != VECSXP)
        throw Vorpa::VorpaException(std::string("A data frame of type ") +
                                    Rf_type2char(TYPEOF(frame)) +
                                    " cannot be written: a data frame is a list of columns");
    return Rcpp::DataFrame(frame);
}
}  // namespace

Rcpp::DataFrame asDataFrame(SEXP data) {
    if (Rf_inherits(data, "data.frame")) return listFrame(data);
    Rcpp::RObject frame(callInterruptible("as.data.frame", data));
    // A method may give back what is not a data frame yet. Rcpp would convert that once
    // more itself, out of the interrupt's reach, and after that take anything as a list.
    if (!Rf_inherits(frame, "data.frame")) frame = callInterruptible("as.data.frame", frame);
    if (!Rf_inherits(frame, "data.frame"))
        throw Vorpa::VorpaException(
            std::string("as.data.frame gave data of type ") + Rf_type2char(TYPEOF(frame)) +
            " that is no data frame, even when converted again: it cannot be written");
    return listFrame(frame);
}

}  // namespace R
