#include "RCalls.h"

#include <R_ext/Parse.h>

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
// function(value, prefix): value, whose errors are signalled again with `prefix` before
// their message, and with the class and call they had, for handlers that catch them by
// class. An error that is no list (no condition R makes) goes on as it is. Its code is
// found in base, whatever the caller's global environment masks.
SEXP errorPrefixer() {
    static SEXP prefixer = nullptr;
    if (prefixer) return prefixer;
    static const char* const source = R"(function(value, prefix) withCallingHandlers(value,
        error = function(e) {
            if (!is.list(e)) return()
            message <- tryCatch(conditionMessage(e), error = function(failed) NULL)
            if (!is.character(message) || length(message) != 1L || is.na(message) ||
                !nzchar(message))
                message <- sprintf("an error of class \"%s\" without a message", class(e)[1L])
            e$message <- paste0(prefix, message)
            stop(e)
        }))";
    prefixer = Rcpp::unwindProtect([&] {
        ParseStatus status;
        SEXP parsed = PROTECT(R_ParseVector(Rf_mkString(source), -1, &status, R_NilValue));
        SEXP closure = Rf_eval(VECTOR_ELT(parsed, 0), R_BaseEnv);
        R_PreserveObject(closure);
        UNPROTECT(1);
        return closure;
    });
    return prefixer;
}
}  // namespace

SEXP callInterruptibleNamingErrors(const char* function, SEXP x, const std::string& prefix) {
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install(function), x));
    Rcpp::Shield<SEXP> text(Rf_mkCharCE(prefix.c_str(), CE_UTF8));
    Rcpp::Shield<SEXP> prefixText(Rf_ScalarString(text));
    Rcpp::Shield<SEXP> guarded(Rf_lang3(errorPrefixer(), call, prefixText));
    return evalInterruptible(guarded);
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
