// R calls made once per process and evaluated around each top-level expression of a script.
// They make R inside the host behave as Rscript does with its own scripts:
// - an error that no handler of the script takes is printed by R and then raised in the
//   model as well; R's printing of it is held back so that the modeller sees it once, while
//   try() and the script's own handlers print as they always do;
// - warnings that R defers (options(warn = 0)) are printed after each top-level expression,
//   as R's read-eval loop does, instead of piling up unseen.
#pragma once

#include "engine/RApi.h"

namespace r4vorpa {

struct ScriptCalls {
    SEXP before;   // clears R's error text; hides the printing of an error nobody handles,
                   // and gives an interrupt nobody handles an error text
    SEXP after;    // after a success: drops what an error only signalled left; prints deferred
                   // warnings
    SEXP rename;   // after a failure: names the error that a failing error option hid, or
                   // that an error handled on the way out (try()) overwrote, and the errors
                   // that R left before the last one, raised on the way out
    SEXP restore;  // after a failure, whether or not naming did: R's error text if naming
                   // failed, and R's error printing as the script had it
    SEXP enter;    // before a script called back while another runs: keeps that one's error
                   // text and state aside
    SEXP leave;    // after it: puts them back
};

// Null on an R that cannot evaluate them (the engine then evaluates with R_tryEval alone).
// All three are evaluated in R's base environment, out of reach of a script's definitions.
const ScriptCalls* scriptCalls(const RApi& r);

}  // namespace r4vorpa
