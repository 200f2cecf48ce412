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

namespace {
// base::function(x): a function of the caller's own of that name (in the global environment,
// say) is not base's, and may do anything; base's generic still dispatches to the methods of
// x's class as R code's call would, from the global environment.
SEXP baseCall(const char* function, SEXP x) {
    Rcpp::Shield<SEXP> fromBase(Rf_lang3(R_DoubleColonSymbol, R_BaseSymbol, Rf_install(function)));
    return Rf_lang2(fromBase, x);
}
}  // namespace

SEXP callInterruptible(const char* function, SEXP x) {
    Rcpp::Shield<SEXP> call(baseCall(function, x));
    return evalInterruptible(call);
}

namespace {
// The function that R code `source` makes, made once in base's namespace and kept for the life
// of the process: the names it uses are base's, and the methods of the generics it calls are
// found from there on as from R code, in the global environment and the packages attached.
SEXP baseClosure(const char* source) {
    return Rcpp::unwindProtect([&] {
        ParseStatus status;
        SEXP parsed = PROTECT(R_ParseVector(Rf_mkString(source), -1, &status, R_NilValue));
        SEXP closure = Rf_eval(VECTOR_ELT(parsed, 0), R_BaseNamespace);
        R_PreserveObject(closure);
        UNPROTECT(1);
        return closure;
    });
}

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
    prefixer = baseClosure(source);
    return prefixer;
}
}  // namespace

SEXP callInterruptibleNamingErrors(const char* function, SEXP x, const std::string& prefix) {
    Rcpp::Shield<SEXP> call(baseCall(function, x));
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

// function(x): as.data.frame(x), where R's default method, reached by data of a class without
// a method of its own (or by an environment or a function), would refuse it as a class R
// "cannot coerce"; the write says instead what it was given.
SEXP frameMaker() {
    static SEXP maker = nullptr;
    if (maker) return maker;
    static const char* const source = R"(function(x) withCallingHandlers(as.data.frame(x),
        error = function(e) {
            if (isS4(x)) return()
            for (dispatched in .class2(x))
                if (!is.null(utils::getS3method("as.data.frame", dispatched, optional = TRUE,
                                                envir = globalenv())))
                    return()
            given <- if (is.null(oldClass(x))) sprintf("Data of type %s", typeof(x))
                     else sprintf("An object of class %s",
                                  paste0("\"", oldClass(x), "\"", collapse = ", "))
            stop(given, " cannot be written: it is no data frame, and as.data.frame has no ",
                 "method to make one of it", call. = FALSE)
        }))";
    maker = baseClosure(source);
    return maker;
}

SEXP madeFrame(SEXP data) {
    Rcpp::Shield<SEXP> call(Rf_lang2(frameMaker(), data));
    return evalInterruptible(call);
}
}  // namespace

Rcpp::DataFrame asDataFrame(SEXP data) {
    if (Rf_inherits(data, "data.frame")) return listFrame(data);
    Rcpp::RObject frame(madeFrame(data));
    // A method may give back what is not a data frame yet. Rcpp would convert that once
    // more itself, out of the interrupt's reach, and after that take anything as a list.
    if (!Rf_inherits(frame, "data.frame")) frame = madeFrame(frame);
    if (!Rf_inherits(frame, "data.frame"))
        throw Vorpa::VorpaException(
            std::string("as.data.frame gave data of type ") + Rf_type2char(TYPEOF(frame)) +
            " that is no data frame, even when converted again: it cannot be written");
    return listFrame(frame);
}

}  // namespace R
