#include "RCalls.h"

#include <cstring>
#include <stdexcept>

#include "InterruptsHeld.h"
#include "RText.h"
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
// The message of a condition as conditionMessage gives it for R's own errors, read without
// running R code (a method of the condition's class could fail in turn); never empty.
std::string conditionText(SEXP condition) {
    if (TYPEOF(condition) == VECSXP) {
        SEXP names = Rf_getAttrib(condition, R_NamesSymbol);
        for (R_xlen_t i = 0; names != R_NilValue && i < Rf_xlength(condition); ++i) {
            if (std::strcmp(CHAR(STRING_ELT(names, i)), "message") != 0) continue;
            SEXP message = VECTOR_ELT(condition, i);
            if (TYPEOF(message) != STRSXP || Rf_xlength(message) < 1 ||
                STRING_ELT(message, 0) == NA_STRING)
                break;
            if (CHAR(STRING_ELT(message, 0))[0] == '\0') break;
            try {
                return charsxpToUtf8(STRING_ELT(message, 0));
            } catch (const std::runtime_error&) {
                return shownText(STRING_ELT(message, 0));
            }
        }
    }
    SEXP classes = Rf_getAttrib(condition, R_ClassSymbol);
    return TYPEOF(classes) == STRSXP && Rf_xlength(classes) > 0
               ? "an error of class " + shownText(STRING_ELT(classes, 0)) + " without a message"
               : std::string("an error without a message");
}
}  // namespace

SEXP callInterruptibleOrFailure(const char* function, SEXP x, std::string& failure) {
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install(function), x));
    // tryCatch(call, error = base::list): a failed call gives list(condition). Only a
    // function that returns such a list itself would be taken for failed, and callers
    // refuse a list anyway.
    Rcpp::Shield<SEXP> tryCatch(
        Rf_lang3(R_DoubleColonSymbol, R_BaseSymbol, Rf_install("tryCatch")));
    Rcpp::Shield<SEXP> list(Rf_lang3(R_DoubleColonSymbol, R_BaseSymbol, Rf_install("list")));
    Rcpp::Shield<SEXP> guarded(Rf_lang3(tryCatch, call, list));
    SET_TAG(CDDR(guarded), Rf_install("error"));
    // The call runs inside tryCatch's frame, so that an error there ends only the call.
    Rcpp::Shield<SEXP> result(evalInterruptible(guarded));
    if (TYPEOF(result) == VECSXP && Rf_xlength(result) == 1 &&
        Rf_inherits(VECTOR_ELT(result, 0), "error")) {
        failure = conditionText(VECTOR_ELT(result, 0));
        return R_NilValue;
    }
    return result;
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
