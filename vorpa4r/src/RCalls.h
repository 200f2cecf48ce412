// R code that a data call runs on its caller's behalf: R's conversions, which dispatch to the
// caller's methods, and warnings, which run the caller's handlers. Such code may take any
// time, and the data calls hold interrupts (InterruptsHeld.h): it therefore runs with
// interrupts allowed, inside an evaluation whose jumps become C++ exceptions, so that an
// interrupt there stops the call and leaves its frames in order.
#ifndef VORPA4R_RCALLS_H
#define VORPA4R_RCALLS_H

#include <Rcpp.h>

#include <string>

namespace R {

// `call` evaluated in the global environment, as base::allowInterrupts(call).
SEXP evalInterruptible(SEXP call);
// base::function(x), evaluated in the global environment: methods dispatch as from R code.
SEXP callInterruptible(const char* function, SEXP x);
// As callInterruptible, except that an R error raised there reads `prefix` (UTF-8) before its
// message, for the caller to say what failed (a column's name); it keeps its class and call.
SEXP callInterruptibleNamingErrors(const char* function, SEXP x, const std::string& prefix);
// `data` as a data frame: itself, or what as.data.frame makes of it, converted once more
// where that is no data frame yet (as Rcpp would, with interrupts allowed); refused if it is
// none even then.
Rcpp::DataFrame asDataFrame(SEXP data);

}  // namespace R

#endif
