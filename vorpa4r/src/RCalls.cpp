#include "RCalls.h"

namespace R {

SEXP evalInterruptible(SEXP call) {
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
