/*
 * Parses and evaluates one R source text and keeps the six calls it yields for the life of the
 * process. The closures inside those calls share one private environment, where the error handler
 * records what it saw and the later calls read it. Around a top-level expression, before comes
 * first; a success is followed by after, a failure by rename and then restore. A script started
 * while another runs is bracketed by enter and leave, which push and pop the shared state, so they
 * must be paired. The C++ part builds the calls on first use and returns the cached struct from
 * then on.
 */
#include "engine/ScriptCalls.h"

#include "engine/TopLevel.h"

namespace r4vorpa {

namespace {
constexpr unsigned int characterVectorType = 16;  // STRSXP
// R_ParseVector writes its outcome as an int, and this is the value for a complete parse. The
// status below starts at 0, so one that was never written does not pass for success.
constexpr unsigned int parseOk = 1;

// Handlers established here stay in force for the rest of the top-level expression: the
// error handler sits below every handler the script establishes, so it sees only errors that
// are about to reach the top level.
// The functions of base's that these calls use are taken as R starts with them: a script may
// replace or trace base's own (unlockBinding, trace), and the text of its error must not then
// be lost to the replacement's failure, nor be that failure's text. Options are read and set
// without the functions a script could replace.
const char* const callsSource = R"(local({
    conditionMessage <- base::conditionMessage
    conditionCall <- base::conditionCall
    deparsing <- .deparseOpts(c("keepNA", "keepInteger", "niceNames", "showAttributes"))
    paste0 <- base::paste0
    paste <- base::paste
    nchar <- base::nchar
    signalCondition <- base::signalCondition
    sys.function <- base::sys.function
    sys.nframe <- base::sys.nframe
    grepl <- base::grepl
    substr <- base::substr
    startsWith <- base::startsWith
    sub <- base::sub
    nzchar <- base::nzchar
    is.null <- base::is.null
    identical <- base::identical
    on.exit <- base::on.exit
    shown <- NULL
    cause <- NULL
    kept <- NULL
    option <- NULL
    seen <- NULL
    earlier <- NULL
    hide <- function(e) {
        if (is.null(shown)) shown <<- .Internal(getOption("show.error.messages"))
        .Internal(options(show.error.messages = FALSE))
        # R makes its text of the error, then runs the error option; an option that fails
        # replaces that text with its own failure, which would hide the error for good.
        if (!is.null(.Internal(getOption("error")))) cause <<- e
        # An error that R handles after this, as nobody else did, ends the expression: what
        # runs after it is the code R runs on its way out (on.exit code, a finally). An error
        # raised there replaces R's text of the first, the root cause, which is kept aside to
        # be told first, as Rscript prints both. A condition only signalled goes on instead.
        frame <- sys.nframe()
        if (frame > 1L && identical(sys.function(frame - 1L), signalCondition)) return()
        if (!is.null(seen)) earlier <<- list(earlier, seen)
        seen <<- e
    }
    # R's text of the error, as R makes it, unless the error option's failure replaced it:
    # then the error comes first, and the failure after it.
    # No text at all is no failure of the option's: the expression ended without an error
    # (an abort), and the condition was one only signalled before it.
    named <- function(e, text) {
        if (!nzchar(text)) return(text)
        message <- conditionMessage(e)
        call <- conditionCall(e)
        head <- if (is.null(call)) "Error: " else
            paste0("Error in ", .Internal(deparse(call, 60L, TRUE, deparsing, 1L))[1L], " : ")
        if (grepl(substr(message, 1L, 40L), text, fixed = TRUE, useBytes = TRUE) ||
            startsWith(text, substr(head, 1L, 40L)))
            return(text)
        paste0(head, message, "\nthe error option failed too: ", sub("\n$", "", text), "\n")
    }
    # R's text of an error it handled, as R makes it (and try() after it): a long first line
    # puts the message on a line of its own.
    errorText <- function(e) {
        message <- conditionMessage(e)
        call <- conditionCall(e)
        if (is.null(call)) return(paste0("Error: ", message))
        shown <- .Internal(deparse(call, 60L, TRUE, deparsing, 1L))[1L]
        first <- .Internal(strsplit(message, "\n", FALSE, FALSE, FALSE))[[1L]][1L]
        long <- 14L + nchar(shown, type = "w") + nchar(first, type = "w") > 75L
        paste0("Error in ", shown, if (long) " : \n  " else " : ", message)
    }
    # The errors R left on its way out of earlier ones (earlier, the latest last), the root
    # cause first, and R's text of the last error after them.
    unwound <- function(errors, last) {
        texts <- NULL
        while (!is.null(errors)) {
            texts <- c(errorText(errors[[2L]]), texts)
            errors <- errors[[1L]]
        }
        paste0(paste(c(texts[1L], paste0("the code run on the way out failed too: ",
                                         c(texts[-1L], sub("\n$", "", last)))),
                     collapse = "\n"), "\n")
    }
    # Whether text is R's text of the error e: it holds the error's message and its call.
    madeFor <- function(e, text) {
        call <- conditionCall(e)
        grepl(substr(conditionMessage(e), 1L, 40L), text, fixed = TRUE, useBytes = TRUE) &&
            (is.null(call) ||
             grepl(substr(.Internal(deparse(call, 60L, TRUE, deparsing, 1L))[1L], 1L, 40L),
                   text, fixed = TRUE, useBytes = TRUE))
    }
    # The code R runs on its way out of an error may handle errors of its own: try() sets R's
    # error text to its own, and R copies the message of every error it signals into that
    # text before a handler (tryCatch) takes it. Neither ended the expression: the error that
    # did, the last that reached hide, is told as R makes its text. Texts that R makes for
    # what no handler of the plug-in's sees stay: an interrupt's, and those of errors R
    # raises past every calling handler (a C stack overflow; they have no call, "Error: ").
    # With an error option set, a text that is not the error's is the option's failure (cause).
    overwritten <- function(text) {
        !is.null(seen) && is.null(cause) && !identical(text, "interrupted\n") &&
            !startsWith(text, .Internal(gettext("R", "Error: ", FALSE))) &&
            !madeFor(seen, text)
    }
    # Naming runs while R still keeps its printing of errors back and without the error
    # option: a condition whose message fails neither prints that failure nor sets the option
    # off again, and the text R made is put back by the next call.
    rename <- function() {
        if (overwritten(.Internal(geterrmessage()))) {
            kept <<- .Internal(geterrmessage())
            .Internal(seterrmessage(paste0(errorText(seen), "\n")))
            kept <<- NULL
        }
        if (!is.null(cause)) {
            e <- cause
            cause <<- NULL
            kept <<- .Internal(geterrmessage())
            option <<- list(.Internal(getOption("error")))
            .Internal(options(error = NULL))
            .Internal(seterrmessage(named(e, kept)))
            kept <<- NULL
        }
        if (!is.null(earlier)) {
            errors <- earlier
            earlier <<- NULL
            if (is.null(option)) {
                option <<- list(.Internal(getOption("error")))
                .Internal(options(error = NULL))
            }
            kept <<- .Internal(geterrmessage())
            .Internal(seterrmessage(unwound(errors, kept)))
            kept <<- NULL
        }
    }
    # An error condition that is only signalled (signalCondition(), with no stop() after it)
    # reaches hide as well, and its expression goes on to succeed. What hide set is dropped
    # when an expression succeeds: left in place, try() printed no error for the rest of the
    # session, and a later failure that is no error (an abort, an interrupt) was named after
    # the long-gone condition.
    settle <- function() {
        cause <<- NULL
        seen <<- NULL
        earlier <<- NULL
        if (!is.null(shown)) {
            .Internal(options(show.error.messages = shown))
            shown <<- NULL
        }
    }
    # R prints deferred warnings only while it shows errors; its own loop, as under Rscript,
    # prints them whatever the script set: options(show.error.messages = FALSE) quiets try(),
    # and the warnings were otherwise never seen.
    warned <- function() {
        settle()
        shows <- .Internal(getOption("show.error.messages"))
        if (!identical(shows, TRUE)) {
            .Internal(options(show.error.messages = TRUE))
            on.exit(.Internal(options(show.error.messages = shows)))
        }
        .Internal(printDeferredWarnings())
    }
    restore <- function() {
        seen <<- NULL
        earlier <<- NULL
        if (!is.null(kept)) {
            .Internal(seterrmessage(kept))
            kept <<- NULL
        }
        if (!is.null(option)) {
            .Internal(options(error = option[[1L]]))
            option <<- NULL
        }
        if (!is.null(shown)) {
            .Internal(options(show.error.messages = shown))
            shown <<- NULL
        }
    }
    # An interrupt leaves no error text, and not every interrupt comes through the host's:
    # R takes Ctrl-C itself while it waits (Sys.sleep). One that no handler of the script
    # takes says so in the text that the model sees; by that text the console knows the line
    # end R prints next for the interrupt (ConsoleBridge).
    note <- function(i) .Internal(seterrmessage("interrupted\n"))
    # A script the host calls back while another runs (from that one's error option, its
    # on.exit code, a handler) starts with R's error text cleared and this state of its own;
    # the running script's, which may be an error on its way to the model, comes back after.
    outer <- NULL
    enter <- function() {
        outer <<- list(list(.Internal(geterrmessage()), shown, cause, kept, option, seen,
                            earlier), outer)
        shown <<- NULL
        cause <<- NULL
        kept <<- NULL
        option <<- NULL
        seen <<- NULL
        earlier <<- NULL
    }
    leave <- function() {
        state <- outer[[1L]]
        outer <<- outer[[2L]]
        .Internal(seterrmessage(state[[1L]]))
        shown <<- state[[2L]]
        cause <<- state[[3L]]
        kept <<- state[[4L]]
        option <<- state[[5L]]
        seen <<- state[[6L]]
        earlier <<- state[[7L]]
    }
    list(bquote({
        .Internal(seterrmessage(""))
        .Internal(.addCondHands(c("error", "interrupt"), .(list(hide, note)), .(globalenv()),
                                NULL, TRUE))
    }), as.call(list(warned)), as.call(list(rename)),
         as.call(list(restore)), as.call(list(enter)), as.call(list(leave)))
}, envir = new.env(parent = baseenv())))";

bool canEvaluate(const RApi& r) {
    // These four are the entries an R may lack, and a null one means no calls. The other entries
    // used below are called without a test, so RApi has to supply them before this is reached.
    return r.Rf_eval != nullptr && r.R_PreserveObject != nullptr && r.R_BaseEnv != nullptr &&
           r.R_ToplevelExec != nullptr;
}
}  // namespace

// Returns the same pointer on every call once the build has succeeded, and null as long as it has
// not. The flag and the struct have no lock of their own and the build runs R code, so calls
// belong on R's thread.
const ScriptCalls* scriptCalls(const RApi& r) {
    static ScriptCalls calls{};
    static bool made = false;
    // From here on r is not looked at again: the cached calls belong to the R that built them,
    // which holds because a process has one R.
    if (made) return &calls;
    if (!canEvaluate(r)) return nullptr;
    // Lives outside the lambda and starts as null, so that a parse that did not give exactly one
    // expression can be told apart from a finished build: in that case the lambda returns normally
    // but leaves this untouched.
    SEXP list = nullptr;
    auto make = [&] {
        // The vector needs protection before Rf_mkChar runs, since that allocates and may set off
        // a garbage collection that would free an unprotected vector.
        SEXP source = r.Rf_protect(r.Rf_allocVector(characterVectorType, 1));
        r.SET_STRING_ELT(source, 0, r.Rf_mkChar(callsSource));
        int status = 0;
        // The -1 asks for all expressions in the text rather than a set number. The source is a
        // single local(...) call, so the length expected is 1; a second top-level expression added
        // to the text would make the test below fail and leave the engine without calls.
        SEXP parsed = r.Rf_protect(r.R_ParseVector(source, -1, &status, *r.R_NilValue));
        if (static_cast<unsigned int>(status) == parseOk && r.Rf_length(parsed) == 1) {
            // Evaluated in base's environment, so local, new.env and baseenv are looked up there
            // and a function of the same name in the global environment is not picked up. The
            // value is the R list at the end of the source: one braced expression and five calls
            // whose function is the closure itself, so evaluating them later looks up no name that
            // a script could redefine.
            list = r.Rf_eval(r.VECTOR_ELT(parsed, 0), *r.R_BaseEnv);
            // Nothing protects the list when Rf_eval returns, so it is preserved at once, before
            // any other R call. It is not released again: the struct holds bare pointers to its
            // elements, and those, with the closures and their shared environment, stay alive only
            // through this list.
            r.R_PreserveObject(list);
        }
        // Balances the two protections above on both outcomes of the parse. An R error in the
        // evaluation jumps past this line, so the lambda should hold only plain pointers and
        // integers, never an object whose destructor has to run.
        r.Rf_unprotect(2);
    };
    // Covers both ways to fail: an R error while building, and a parse that left the list null.
    // Nothing is cached then, and the next call tries again from the start.
    if (!inTopLevel(r, make) || list == nullptr) return nullptr;
    // The positions tie three places together: the list at the end of the source, these indexes
    // and the member order of ScriptCalls; a new call must be added to all three. An example of
    // the shared state: error A reaches hide, so seen is A; on.exit code then raises B, so earlier
    // becomes list(NULL, A) and seen becomes B. On rename, unwound walks earlier and writes A's
    // text first, then "the code run on the way out failed too: " with R's text of B. Restore then
    // clears both and puts the printing option back.
    calls = {r.VECTOR_ELT(list, 0), r.VECTOR_ELT(list, 1), r.VECTOR_ELT(list, 2),
             r.VECTOR_ELT(list, 3), r.VECTOR_ELT(list, 4), r.VECTOR_ELT(list, 5)};
    // Set last, once the struct is filled, so that no caller gets a pointer to empty calls.
    made = true;
    return &calls;
}

}  // namespace r4vorpa
