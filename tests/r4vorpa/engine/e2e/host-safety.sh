#!/usr/bin/env bash
# Hostile and careless scripts through the simulated host: R inside the host must neither
# hang it, crash it nor change it, and what R says reaches the model's message window.
# Every run of the host has its own time limit, so that a hang fails fast.
# Usage: host-safety.sh BUILD_DIR CASE.
source "$(dirname "$0")/road.sh"
limit=60

# stdin is an open pipe that never delivers, as a host started from a pipeline may have it:
# nothing may wait for it.
host() {
  timeout -s KILL $limit "$build/vorpa-host" --project "$here/model.json" "$@" \
    >"$work/out" 2>"$work/err" < <(sleep $limit)
  status=$?
  [[ $status -ne 137 ]] || fail "the host hung and was killed after $limit s"
}
expect_count() {  # PATTERN FILE N
  local n
  n=$(grep -Ec -- "$1" "$2")
  [[ $n -eq $3 ]] || fail "/$1/ appears $n times in $(basename "$2"), expected $3"
}
raised() { echo "error raised in R_executeScript \\(severity 1\\): R_tryEval: $1"; }
after_script='cat("R still runs\n")'

case $case_name in
not-interactive)
  # As under Rscript: no menu, no waiting for input, no debugger, no error-recovery prompt.
  script menu.R 'menu(c("a", "b"))'
  script readline.R 'answer <- readline("Your choice: "); cat("answer: [", answer, "]\n", sep = "")'
  script browser.R 'browser(); cat("past the browser\n")'
  script recover.R 'options(error = recover); stop("model failed")'
  script scan.R 'x <- scan(what = ""); cat("read", length(x), "items\n")'
  script choose.R 'cat("chose [", file.choose(), "]\n", sep = "")'
  script after.R "$after_script"
  host "$work/menu.R" "$work/readline.R" "$work/browser.R" "$work/recover.R" "$work/scan.R" \
    "$work/choose.R" "$work/after.R"
  expect_status 1
  expect_err "$(raised 'Error in menu\(c\("a", "b"\)\) : menu\(\) cannot be used non-interactively')"
  expect_out '^answer: \[\]$'
  expect_out '^past the browser$'
  expect_err "$(raised 'Error: model failed')"
  expect_out '^read 0 items$'
  expect_err "$(raised 'Error in file.choose\(\) : file choice cancelled')"
  expect_no_out 'chose'
  expect_out '^R still runs$'
  [[ $(wc -c <"$work/out") -lt 10000 ]] || fail "R kept printing"
  ;;
stack-overflow)
  # R's C code recursing off the end of the stack is an R error, as under Rscript, and the
  # host lives on with the same R.
  script deep.R 'x <- list(); for (i in 1:300000) x <- list(x); y <- unlist(x)'
  script again.R 'f <- function(n) f(n + 1); f(1)'
  # R code that R's error handling runs for that error (a calling handler, the error option)
  # recursing without end is R's C stack error too, not a fault that ends the host.
  script handler.R 'x <- list(); for (i in 1:300000) x <- list(x)
withCallingHandlers(unlist(x), error = function(e) { g <- function() g(); g() })'
  script option.R 'x <- list(); for (i in 1:300000) x <- list(x)
options(error = function() { g <- function() g(); g() })
unlist(x)'
  script after.R "$after_script"
  host "$work/deep.R" "$work/deep.R" "$work/again.R" "$work/handler.R" "$work/option.R" \
    "$work/after.R"
  expect_status 1
  expect_count "$(raised 'Error: segfault from C stack overflow')" "$work/err" 4
  expect_err "$(raised 'Error: (evaluation nested too deeply|C stack usage)')"
  expect_out '^R still runs$'
  ;;
interrupt-after)
  # The host's interrupt stops a runaway script as R stops on Ctrl-C; R stays usable.
  script loop.R 'cat("looping\n"); repeat {}'
  script busy.R 'while (TRUE) x <- sqrt(2)'
  script sleeps.R 'Sys.sleep(50)'
  script caught.R 'tryCatch(repeat {}, interrupt = function(e) stop("stopped by the modeller"))'
  # The line end R prints as it stops for an interrupt ends a line of messages under way, and
  # is no empty message of its own; an empty message of the script's is one.
  script message-under-way.R 'message("stock ", appendLF = FALSE); repeat {}'
  script own-empty.R 'tryCatch(repeat {}, interrupt = function(e) message(""))'
  script after.R "$after_script"
  host --interrupt-after 1 --message-log "$work/log" "$work/loop.R" "$work/busy.R" \
    "$work/sleeps.R" "$work/caught.R" "$work/message-under-way.R" "$work/own-empty.R" \
    "$work/after.R"
  expect_status 1
  expect_out '^looping$'
  expect_count "$(raised 'interrupted')" "$work/err" 4
  expect_err "$(raised 'Error in value\[\[3L\]\]\(cond\) : stopped by the modeller')"
  expect_count 'vorpa-host: interrupted; R_executeScript returned' "$work/err" 6
  expect_out '^R still runs$'
  expect_count '^stock $' "$work/log" 1
  expect_count '^$' "$work/log" 1
  ;;
interrupt-child-wait)
  # A script waiting for a command it started ends on the host's interrupt as under Rscript
  # on Ctrl-C at a terminal: the command, and the command a shell runs for it, get the
  # interrupt. The script goes no further, and the next one runs.
  wait=98.$$  # a length no other process sleeps, to find what is left over
  script system.R "system('sleep $wait; echo never'); cat('never\n')"
  script system2.R "system2('sleep', '$wait')"
  script intern.R "x <- system('sleep $wait', intern = TRUE)"
  script pipe.R "x <- readLines(pipe('sleep $wait')); cat('never\n')"
  script after.R "$after_script"
  host --interrupt-after 2 "$work/system.R" "$work/system2.R" "$work/intern.R" "$work/pipe.R" \
    "$work/after.R"
  left=$(pgrep -x -f "sleep $wait" | tr '\n' ' ')
  [[ -z $left ]] && left_ok=1 || { kill $left; left_ok=0; }
  expect_status 1
  expect_count "$(raised 'interrupted$')" "$work/err" 4
  expect_no_out never
  expect_out '^R still runs$'
  [[ $left_ok -eq 1 ]] || fail "commands the scripts started still ran after the host ended"
  ;;
ctrl-c)
  # Ctrl-C reaches the host, which makes the interrupt pending; the next script runs. While R
  # waits (Sys.sleep) R takes Ctrl-C itself: the model is told the same. A command that R
  # reads from gets it from the host, as from a terminal.
  script after.R "$after_script"
  for body in 'repeat {}' 'Sys.sleep(50)' 'x <- system("sleep 100", intern = TRUE)'; do
    script stopped.R "cat(\"running\n\"); $body"
    rm -f "$work/log"
    timeout -s KILL $limit "$build/vorpa-host" --project "$here/model.json" \
      --message-log "$work/log" "$work/stopped.R" "$work/after.R" >"$work/out" 2>"$work/err" \
      < <(sleep $limit) &
    pid=$!
    for ((i = 0; i < 100; i++)); do grep -q running "$work/out" && break; sleep 0.1; done
    sleep 0.5
    # timeout runs the host as its child; the signal goes to the host itself.
    kill -INT "$(pgrep -P "$pid" -x vorpa-host || echo "$pid")"
    wait "$pid"
    status=$?
    expect_status 1
    expect_err "$(raised 'interrupted$')"
    expect_out '^R still runs$'
    expect_count '^$' "$work/log" 0  # R's line end for the interrupt is no message
  done
  ;;
broken-pipe)
  # A reader that goes away early does not take the host down.
  script chatty.R 'for (i in 1:20000) cat("line", i, "\n")'
  timeout -s KILL $limit "$build/vorpa-host" --project "$here/model.json" "$work/chatty.R" \
    2>"$work/err" </dev/null | head -1 >"$work/out"
  status=${PIPESTATUS[0]}
  expect_status 0
  expect_out '^line 1 $'
  ;;
commands-broken-pipe)
  # The host ignores SIGPIPE, and a command inherits an ignored signal. Under Rscript a
  # command writing into a pipe whose reader has gone ends, as shell pipelines expect; with
  # the signal ignored, this loop would go on for ever on its write errors.
  script pipeline.R 'ignored <- system("grep SigIgn /proc/self/status", intern = TRUE)
signals <- strtoi(substring(ignored, nchar(ignored) - 3), 16L)  # signals 1 to 16, a bit each
cat("pipe ignored:", signals %/% 4096L %% 2L == 1L, "\n")
cat("status", system("while :; do echo x; done | head -1 >/dev/null"), "\n")'
  script after.R "$after_script"
  host "$work/pipeline.R" "$work/after.R"
  expect_status 0
  expect_out '^pipe ignored: FALSE $'
  expect_out '^status 0 $'
  expect_out '^R still runs$'
  ;;
working-directory)
  # The host's working directory is its own; R keeps its own from script to script.
  script moves.R 'setwd(tempdir()); cat("R works in", getwd(), "\n")'
  script stays.R 'cat("R still in tempdir:", getwd() == normalizePath(tempdir()), "\n")'
  cd "$work"
  host --save rel.json "$work/moves.R" "$work/stays.R"
  cd - >/dev/null
  expect_status 0
  expect_out '^R still in tempdir: TRUE $'
  [[ -s $work/rel.json ]] || fail "the project was not saved in the host's working directory"
  ;;
locale)
  # A script's locale is R's own: the next script's text still converts in the host's.
  script c-ctype.R 'invisible(Sys.setlocale("LC_CTYPE", "C"))'
  script text.R 'city <- "München"; cat("characters:", nchar(city, type = "bytes"), "\n")'
  host "$work/c-ctype.R" "$work/text.R"
  expect_status 0
  expect_out '^characters: 8 $'
  # What R prints and the errors it raises reach the model as written, whether their text is
  # in R's locale or in the host's: after R's became C in a UTF-8 host, R holds a script's
  # text in the host's encoding; after R's became UTF-8 in a host of the C locale, in R's.
  script says.R 'city <- "München"; cat("city:", city, "\n"); stop("no plant in ", city)'
  script utf8-ctype.R 'invisible(Sys.setlocale("LC_CTYPE", "C.UTF-8"))'
  for run in "UTF-8 host c-ctype.R" "C host utf8-ctype.R"; do
    read -r host_locale _ first <<<"$run"
    LC_ALL=$([[ $host_locale == C ]] && echo C || echo C.UTF-8) \
      host --message-log "$work/log" "$work/$first" "$work/says.R"
    expect_status 1
    expect_out '^city: München $'
    grep -q '^city: München $' "$work/log" || fail "the message log lacks the city ($run)"
    expect_err "$(raised 'Error: no plant in München$')"
    rm -f "$work/log"
  done
  ;;
sinks-and-devices)
  # What a script leaves open is closed when R is stopped: output diverted to a file comes
  # back, a graphics file is complete; R's exit finalizers run then too.
  script leaves-open.R 'sink(file.path("'"$work"'", "sunk.txt")); pdf(file.path("'"$work"'", "plot.pdf")); plot(1:10)
e <- new.env(); reg.finalizer(e, function(e) writeLines("finalized", file.path("'"$work"'", "final.txt")), onexit = TRUE)
cat("into the sink\n")'
  script later.R 'cat("back on the console\n")'
  host "$work/leaves-open.R" --restart "$work/later.R"
  expect_status 0
  expect_out '^back on the console$'
  grep -q 'into the sink' "$work/sunk.txt" || fail "the sink did not receive its output"
  tail -c 10 "$work/plot.pdf" | grep -q '%%EOF' || fail "the PDF file was left unfinished"
  grep -q finalized "$work/final.txt" 2>/dev/null || fail "the exit finalizer did not run"
  # A script that closes the connection its output goes to leaves a sink that R removes with
  # an error: stopping R removes it all the same, and is no failure of the model's.
  script closes-sink.R 'zz <- file(file.path("'"$work"'", "closed.txt"), "w"); sink(zz); close(zz)'
  host "$work/closes-sink.R" --restart "$work/later.R"
  expect_status 0
  expect_no_err 'error raised'
  expect_out '^back on the console$'
  # A script's own functions of names that R's code uses do not keep the sink open.
  script own-names.R 'eval <- function(expr, ...) "the model evaluated"; local <- function(...) NULL
sink(file.path("'"$work"'", "sunk.txt"))'
  host "$work/own-names.R" --restart "$work/later.R"
  expect_status 0
  expect_out '^back on the console$'
  ;;
exit-finalizers)
  # Finalizers that ask to run at exit run when R is stopped, each as R runs them at its own
  # end: one that fails is reported and the next still runs, and one that quits can neither
  # end the host early nor set its exit status.
  script finalizers.R 'e <- new.env(); reg.finalizer(e, function(e) quit(status = 7), onexit = TRUE)
f <- new.env(); reg.finalizer(f, function(f) stop("cleanup failed"), onexit = TRUE)
g <- new.env(); reg.finalizer(g, function(g) cat("last finalizer ran\n"), onexit = TRUE)'
  host --save "$work/saved.json" "$work/finalizers.R"
  expect_status 0
  expect_out '^last finalizer ran$'
  expect_out 'cleanup failed'
  expect_out 'R cannot quit inside the host'
  [[ -s $work/saved.json ]] || fail "the project was not saved after R stopped"
  # What the stop runs in R fails on a script's own doing: the failure names no line of a
  # script of the model's.
  script masks-close.R 'pdf(NULL); assignInNamespace("graphics.off", function() stop("masked close"), "grDevices")'
  host "$work/masks-close.R"
  expect_status 1
  expect_err '^vorpa-host: error raised in R_terminate \(severity 1\): R_tryEval: Error in grDevices::graphics.off\(\) : masked close$'
  expect_no_err 'at line'
  ;;
endless-exit-finalizer)
  # R holds interrupts back while a finalizer runs; one that never ends must not keep the
  # model from stopping R. Ctrl-C ends it, the next finalizer still runs, R's sinks are still
  # closed, and the stop reports that it was interrupted.
  script endless.R 'sink(file.path("'"$work"'", "sunk.txt"))
e <- new.env(); reg.finalizer(e, function(e) { writeLines("in", file.path("'"$work"'", "in.txt")); repeat {} }, onexit = TRUE)
g <- new.env(); reg.finalizer(g, function(g) cat("next finalizer ran\n"), onexit = TRUE)
cat("into the sink\n")'
  timeout -s KILL $limit "$build/vorpa-host" --project "$here/model.json" \
    --save "$work/saved.json" "$work/endless.R" >"$work/out" 2>"$work/err" < <(sleep $limit) &
  pid=$!
  for ((i = 0; i < 300; i++)); do [[ -e $work/in.txt ]] && break; sleep 0.1; done
  sleep 0.5
  kill -INT "$(pgrep -P "$pid" -x vorpa-host || echo "$pid")"
  wait "$pid"
  status=$?
  [[ $status -ne 137 ]] || fail "the host hung in an exit finalizer and was killed"
  expect_status 1
  expect_err '^vorpa-host: error raised in R_terminate \(severity 1\): R_tryEval: interrupted while R ran its exit finalizers$'
  grep -q 'next finalizer ran' "$work/sunk.txt" || fail "the finalizer after the endless one did not run"
  [[ -s $work/saved.json ]] || fail "the project was not saved after R stopped"
  ;;
error-texts)
  # Errors say where and why, and reach the modeller once.
  script parse.R 'x <- 1
y <- 2
z <- x y'
  script runtime.R 'a <- 1
f <- function() stop("demand exceeds capacity")

f()
cat("never\n")'
  # An abort restart stops a script without an error message: it still says what happened,
  # and the next script runs.
  script aborts.R 'cat("aborting\n")
invokeRestart("abort")
cat("never\n")'
  # A batch script's habit of quitting on an error: the quit is refused, and the error that
  # led to it is still what the modeller reads.
  script quits-on-error.R 'options(error = quote(q("no", status = 1)))
stop("stock is negative")'
  script resets.R 'options(error = NULL)'
  # An error option that fails itself: the error that set it off is still named, in this
  # script and the next, alongside the option's own failure.
  script handler-fails.R 'options(error = function() stop("the handler failed"))
f <- function() stop("capacity is negative")
f()'
  script next-fails.R 'stop("demand is missing")'
  printf 'cat("crlf ok\\n")\r\nx <- 1\r\n' >"$work/crlf.R"
  printf '\xef\xbb\xbfcat("bom ok\\n")\n' >"$work/bom.R"
  host "$work/parse.R" "$work/aborts.R" "$work/quits-on-error.R" "$work/resets.R" \
    "$work/handler-fails.R" "$work/next-fails.R" "$work/resets.R" "$work/runtime.R" \
    "$work/crlf.R" "$work/bom.R"
  expect_status 1
  expect_err "$(raised 'PARSE_ERROR: 3:8: unexpected symbol')"
  expect_err "$(raised 'Error in f\(\) : demand exceeds capacity')"
  expect_err '^at line 4 of the script$'
  expect_err "$(raised 'the script was aborted \(an "abort" restart\) without an error message')"
  expect_err '^at line 2 of the script$'
  expect_out '^aborting$'
  expect_err "$(raised 'R cannot quit inside the host: the script stops here, after Error: stock is negative')"
  expect_count 'demand exceeds capacity' "$work/err" 1
  expect_err "$(raised 'Error in f\(\) : capacity is negative')"
  expect_err '^the error option failed too: the handler failed$'
  expect_err "$(raised 'Error: demand is missing')"
  expect_count 'the error option failed too' "$work/err" 2
  expect_no_out 'demand exceeds capacity|never'
  expect_no_err 'R_tryEval: $'
  expect_out '^crlf ok$'
  expect_out '^bom ok$'
  ;;
unwinding-errors)
  # An error raised while R leaves the code of an earlier one (on.exit code, a finally) does
  # not hide that one, the root cause: the model is told every error in the order R raised
  # them, as Rscript prints them, R's text of the first in full (a long first line puts the
  # message on a line of its own). A condition only signalled before is no error of them, and
  # the next script's error comes alone.
  script finally.R 'tryCatch(stop("a"), finally = stop("b"))'
  script nested.R 'g <- function() { on.exit(stop("cleanup of g failed")); stop("stock is negative") }
f <- function() { on.exit(stop("cleanup of f failed")); g() }
f()'
  script long.R 'a_function_with_a_rather_long_name <- function(first_argument = 1) {
  on.exit(stop("the cleanup failed"))
  stop("the stock of the warehouse is negative")
}
a_function_with_a_rather_long_name()'
  script signalled.R 'f <- function() { on.exit(stop("cleanup failed")); signalCondition(simpleError("only signalled")); stop("demand is missing") }
f()'
  script option.R 'options(error = function() stop("the handler failed"))
f <- function() { on.exit(stop("cleanup failed")); stop("capacity is negative") }
f()'
  script resets.R 'options(error = NULL)'
  script plain.R 'stop("plain failure")'
  host "$work/finally.R" "$work/nested.R" "$work/long.R" "$work/signalled.R" "$work/option.R" \
    "$work/resets.R" "$work/plain.R"
  expect_status 1
  unwound='^the code run on the way out failed too: '
  expect_err "$(raised 'Error in tryCatchList\(expr, classes, parentenv, handlers\) : a$')"
  expect_err "$unwound"'Error in tryCatch\(stop\("a"\), finally = stop\("b"\)\) : b$'
  expect_err "$(raised 'Error in g\(\) : stock is negative$')"
  expect_err "$unwound"'Error in g\(\) : cleanup of g failed$'
  expect_err "$unwound"'Error in f\(\) : cleanup of f failed$'
  expect_err "$(raised 'Error in a_function_with_a_rather_long_name\(\) : $')"
  expect_err '^  the stock of the warehouse is negative$'
  expect_err "$unwound"'Error in a_function_with_a_rather_long_name\(\) : the cleanup failed$'
  expect_err "$(raised 'Error in f\(\) : demand is missing$')"
  expect_err "$unwound"'Error in f\(\) : cleanup failed$'
  expect_no_err 'only signalled'
  expect_err "$(raised 'Error in f\(\) : capacity is negative$')"
  expect_err '^the error option failed too: the handler failed$'
  expect_err "$(raised 'Error: plain failure$')"
  expect_count "$unwound" "$work/err" 6
  # In the order R raised them, each script's errors one after another.
  order=$(grep -Eo ': (a|b|stock is negative|cleanup of [fg] failed|demand is missing|cleanup failed|capacity is negative|the handler failed|plain failure)$' "$work/err" | tr '\n' '|')
  [[ $order == ': a|: b|: stock is negative|: cleanup of g failed|: cleanup of f failed|: demand is missing|: cleanup failed|: capacity is negative|: cleanup failed|: the handler failed|: plain failure|' ]] ||
    fail "errors out of order: $order"
  # The code run on the way out may handle errors of its own, in on.exit code or a finally:
  # try() sets R's error text to its own, and R copies the message of every error it signals
  # into it before tryCatch takes it. The model is still told the error that ended the
  # expression, and a try() at the top level fails nothing. Each row is a host of its own:
  # NAME, the text the model is told (without the script's line), the script.
  rows=(
    'on-exit-try-silent.R' $'Error in f() : stock is short\n' \
    'f <- function() { on.exit(try(stop("handled on the way out"), silent = TRUE)); stop("stock is short") }
f()'
    'on-exit-try-shown.R' $'Error in f() : stock is short\n' \
    'f <- function() { on.exit(try(stop("handled on the way out"))); stop("stock is short") }
f()'
    'finally-try-silent.R' $'Error in tryCatchList(expr, classes, parentenv, handlers) : \n  stock is short\n' \
    'tryCatch(stop("stock is short"), finally = try(stop("handled on the way out"), silent = TRUE))'
    'finally-try-shown.R' $'Error in tryCatchList(expr, classes, parentenv, handlers) : \n  stock is short\n' \
    'tryCatch(stop("stock is short"), finally = try(stop("handled on the way out")))'
    'on-exit-trycatch.R' $'Error in f() : stock is short\n' \
    'f <- function() { on.exit(tryCatch(stop("handled on the way out"), error = function(e) NULL)); stop("stock is short") }
f()'
    'nested-try-then-outer.R' $'Error in f() : stock is short\n' \
    'g <- function() { on.exit(try(stop("handled on the way out"), silent = TRUE)); 1 }
f <- function() { g(); stop("stock is short") }
f()'
    'nested-try-while-unwinding.R' $'Error in g() : stock is short\nthe code run on the way out failed too: Error in f() : cleanup of f failed\n' \
    'g <- function() { on.exit(try(stop("handled on the way out"), silent = TRUE)); stop("stock is short") }
f <- function() { on.exit(stop("cleanup of f failed")); g() }
f()'
    'try-after-unwound-error.R' $'Error in g() : stock is short\nthe code run on the way out failed too: Error in g() : cleanup of g failed\n' \
    'g <- function() { on.exit(stop("cleanup of g failed")); stop("stock is short") }
f <- function() { on.exit(try(stop("handled on the way out"), silent = TRUE)); g() }
f()'
    'top-level-try.R' '' \
    'r <- try(stop("handled at the top"), silent = TRUE)
cat("went on after a", class(r), "\n")'
  )
  for ((i = 0; i < ${#rows[@]}; i += 3)); do
    name=${rows[i]} told=${rows[i + 1]}
    script "$name" "${rows[i + 2]}"
    host "$work/$name"
    raised_text=$(sed -n '/R_tryEval: /,/^at line /p' "$work/err" | sed -e '1s/.*R_tryEval: //' -e '$d'; echo .)
    if [[ -z $told ]]; then
      expect_status 0
      expect_out '^went on after a try-error $'
      [[ $raised_text == . ]] || fail "$name: the model was told ${raised_text%.}"
    else
      expect_status 1
      [[ $raised_text == "$told." ]] || fail "$name: the model was told ${raised_text%.}instead of $told"
    fi
  done
  # Errors that R raises past every calling handler (a C stack overflow) in the code run on
  # the way out are still told.
  script overflow.R 'f <- function() { on.exit({ x <- list(); for (i in 1:300000) x <- list(x); unlist(x) }); stop("stock is short") }
f()'
  host "$work/overflow.R"
  expect_status 1
  expect_err "$(raised 'Error: segfault from C stack overflow$')"
  ;;
replaced-base)
  # A script may replace or trace the functions of base's that errors are reported with
  # (unlockBinding, trace); its error and the next script's still reach the model with their
  # own text, not the replacement's failure, also when an error option fails on top (R's own
  # code that the option then runs may fail on the replacement), and a script that does not
  # fail still succeeds.
  replacements=(
    'replace("getOption", function(...) stop("replaced"))'
    'replace("options", function(...) stop("replaced"))'
    'replace("tryCatch", function(...) stop("replaced"))'
    'replace("conditionMessage", function(c) stop("replaced"))'
    'replace("conditionCall", function(c) stop("replaced"))'
    'replace("deparse", function(...) stop("replaced"))'
    'replace("geterrmessage", function() "replaced")'
    'trace("conditionMessage", quote(stop("replaced")), where = baseenv(), print = FALSE)'
  )
  script next-fails.R 'stop("demand is missing")'
  script quiet.R 'x <- 1'
  for replacement in "${replacements[@]}"; do
    echo "replacement: $replacement"
    script replaces.R 'options(error = function() stop("the handler failed"))
replace <- function(name, by) {
  unlockBinding(name, baseenv())
  assign(name, by, envir = baseenv())
}
'"$replacement"'
f <- function() stop("stock is negative")
f()'
    host "$work/replaces.R" "$work/next-fails.R" "$work/quiet.R"
    expect_status 1
    expect_err "$(raised 'Error in f\(\) : stock is negative')"
    expect_err "$(raised 'Error: demand is missing')"
    expect_err '^the error option failed too: the handler failed$'
    expect_count '^the error option failed too: ' "$work/err" 2
    expect_no_err 'R_tryEval: .*replaced|quiet.R'
  done
  ;;
signalled-error)
  # An error condition that is only signalled (signalCondition(), no stop()) goes unhandled
  # and the script goes on, as under Rscript: it leaves no trace on what follows. try()
  # still prints the errors it catches, and a later failure that is no error (an abort) is
  # not named after the condition, with or without an error option, in this script or the
  # next.
  script signals.R 'options(error = function() NULL)
signalCondition(simpleError("only signalled"))
cat("went on\n")'
  script tries.R 'try(log("a"))
cat("errors shown:", getOption("show.error.messages"), "\n")'
  script aborts.R 'invokeRestart("abort")'
  script both-at-once.R '{ signalCondition(simpleError("only signalled")); invokeRestart("abort") }'
  script fails.R '{ signalCondition(simpleError("only signalled")); stop("stock is negative") }'
  script resets.R 'options(error = NULL)'
  host "$work/signals.R" "$work/tries.R" "$work/aborts.R" "$work/both-at-once.R" \
    "$work/resets.R" "$work/signals.R" "$work/tries.R" "$work/fails.R"
  expect_status 1
  expect_count '^went on$' "$work/out" 2
  expect_count '^Error in log\("a"\) : non-numeric argument' "$work/out" 2
  expect_count '^errors shown: TRUE $' "$work/out" 2
  expect_count "$(raised 'the script was aborted \(an "abort" restart\) without an error message')" \
    "$work/err" 2
  expect_err "$(raised 'Error: stock is negative')"'$'
  expect_no_out 'stock is negative'
  expect_no_err 'only signalled'
  ;;
nul-and-c-locale)
  printf 'cat("before\\n")\n\0cat("after\\n")\n' >"$work/nul.R"
  host "$work/nul.R"
  expect_status 3
  expect_err "the script '.*nul.R' holds a NUL character on line 2"
  script accent.R 'x <- 1
# café
cat("ran\n")'
  LC_ALL=C host "$work/accent.R"
  expect_status 1
  expect_err "$(echo 'error raised in R_executeScript \(severity 1\): wcstombs: conversion failed: line 2')"
  ;;
call-back)
  # A host may call back into the plug-in while a script runs (here the script plays that
  # host through the plug-in the host loaded): the script called back runs in R's directory,
  # mask and locale as the running script has them, and the running script goes on in them.
  # A loop at the top level of the script called back, which R compiles as it meets it, runs
  # as it does in any script (R's note of the source line that it reads was left as no R
  # object by the calling code, compiled as it was first called, and the host crashed).
  script calls-back.R 'plugin <- dyn.load("'"$build"'/libr4vorpa.so")
wide <- function(text) c(writeBin(utf8ToInt(text), raw(), size = 4), as.raw(c(0, 0, 0, 0)))
call_back <- function(text) invisible(.C(getNativeSymbolInfo("R_executeScript", plugin), wide(text)))
state <- function(who) cat(who, "in", basename(getwd()), "mask", format(Sys.umask()), Sys.getlocale("LC_CTYPE"), "\n")
dir.create(file.path(tempdir(), "model-files")); setwd(file.path(tempdir(), "model-files"))
invisible(Sys.umask("077")); invisible(Sys.setlocale("LC_CTYPE", "C"))
call_back("for (i in 1:3) n <- i; cat(\"looped to\", n, \"\\n\")")
state("running script")
call_back("state(\"called back\")")
call_back("while (TRUE) break; repeat break; cat(\"left the loops\\n\")")
state("running script after")'
  cd "$work"
  host --save saved.json "$work/calls-back.R"
  cd - >/dev/null
  expect_status 0
  expect_out '^running script in model-files mask 77 C $'
  expect_out '^called back in model-files mask 77 C $'
  expect_out '^running script after in model-files mask 77 C $'
  expect_out '^looped to 3 $'
  expect_out '^left the loops$'
  [[ -s $work/saved.json ]] || fail "the project was not saved in the host's working directory"
  ;;
call-back-while-failing)
  # A script the host calls back while the running one fails (from the running one's error
  # option, its on.exit code, a warning made an error) does not change what the model is
  # told of the running one's failure.
  prelude='plugin <- dyn.load("'"$build"'/libr4vorpa.so")
wide <- function(text) c(writeBin(utf8ToInt(text), raw(), size = 4), as.raw(c(0, 0, 0, 0)))
call_back <- function(text) invisible(.C(getNativeSymbolInfo("R_executeScript", plugin), wide(text)))'
  script option.R "$prelude"'
options(error = function() call_back("cat(\"called back from the error option\\n\")"))
stop("the stock is negative")'
  script on-exit.R "$prelude"'
options(error = NULL, warn = 2)
f <- function() { on.exit(call_back("cat(\"called back from on.exit\\n\")")); warning("no data") }
f()'
  script after.R "$after_script"
  host "$work/option.R" "$work/on-exit.R" "$work/after.R"
  expect_status 1
  expect_out '^called back from the error option$'
  expect_out '^called back from on.exit$'
  expect_err "$(raised 'Error: the stock is negative')"'$'
  expect_no_err 'error option failed'
  expect_err "$(raised 'Error in f\(\) : \(converted from warning\) no data')"
  expect_no_err 'aborted'
  expect_out '^R still runs$'
  ;;
start-while-stopping)
  # What the stop runs in R may reach the plug-in's procedures (an exit finalizer through .C
  # of the library): a start there would leave R started behind the model's back, and the
  # model's next stop would close nothing. It is refused as an error. A start a script makes
  # and undoes itself is no error.
  script starts-at-stop.R 'plugin <- dyn.load("'"$build"'/libr4vorpa.so")
wide <- function(text) c(writeBin(utf8ToInt(text), raw(), size = 4), as.raw(c(0, 0, 0, 0)))
call <- function(name, ...) invisible(.C(getNativeSymbolInfo(name, plugin), ...))
call("R_initialize", wide(R.home())); call("R_terminate")
e <- new.env(); reg.finalizer(e, function(e) call("R_initialize", wide(R.home())), onexit = TRUE)'
  script next.R 'cat("the next script runs\n")
f <- new.env(); reg.finalizer(f, function(f) cat("its exit finalizer runs at its stop\n"), onexit = TRUE)'
  script after.R "$after_script"
  host "$work/starts-at-stop.R" --restart "$work/next.R" --restart "$work/after.R"
  expect_status 1
  expect_count 'error raised' "$work/err" 1
  expect_err '^vorpa-host: error raised in R_initialize \(severity 1\): R_initialize: R cannot be started while it is being stopped$'
  expect_out '^the next script runs$'
  expect_out '^R still runs$'
  finalized=$(grep -n 'its exit finalizer runs at its stop' "$work/out" | cut -d: -f1)
  still=$(grep -n '^R still runs$' "$work/out" | cut -d: -f1)
  [[ -n $finalized && $finalized -lt $still ]] || fail "the stop after the next script closed nothing"
  ;;
forked-copies)
  # A copy of R that a script forks (parallel's mcfork) may run on to the script's end, as
  # under Rscript, where it then ends. Back at the host it would be a second host: raising
  # the model's errors and running its next scripts, or waiting for ever on its parent's turn.
  # It ends where it would return to the host, also when the fork was made in a script the
  # host called back, and says why when it failed. The copies are estranged: nothing of R's
  # collects or kills them.
  script forks.R 'ended <- function(pid) {
  stat <- suppressWarnings(tryCatch(readLines(sprintf("/proc/%d/stat", pid)), error = function(e) ""))
  !nzchar(stat) || grepl("^[0-9]+ \\(.*\\) Z", stat)
}
mark <- function(name) write(Sys.getpid(), file.path("'"$work"'", name))
p <- parallel:::mcfork(estranged = TRUE)
if (inherits(p, "masterProcess")) { mark("failing.pid"); stop("the copy fails at the top level") }
q <- parallel:::mcfork(estranged = TRUE)
if (inherits(q, "masterProcess")) { mark("finishing.pid"); cat("the copy runs the rest of the script\n") }
plugin <- dyn.load("'"$build"'/libr4vorpa.so")
wide <- function(text) c(writeBin(utf8ToInt(text), raw(), size = 4), as.raw(c(0, 0, 0, 0)))
call_back <- function(text) invisible(.C(getNativeSymbolInfo("R_executeScript", plugin), wide(text)))
if (!inherits(q, "masterProcess")) call_back("r <- parallel:::mcfork(estranged = TRUE)")
if (!inherits(q, "masterProcess") && inherits(r, "masterProcess")) {
  mark("called-back.pid"); cat("the copy made in a call back goes on with its script\n")
}
if (!inherits(q, "masterProcess") && !inherits(r, "masterProcess")) {
  pids <- c(p$pid, q$pid, r$pid)
  for (i in 1:600) if (all(vapply(pids, ended, TRUE))) break else Sys.sleep(0.05)
  cat("copies left running:", sum(!vapply(pids, ended, TRUE)), "\n")
}'
  script next.R 'cat("next script in", Sys.getpid(), "\n")'
  host --save "$work/saved.json" "$work/forks.R" "$work/next.R"
  for copy in "$work"/*.pid; do  # a copy left over; never a process that took its number since
    pid=$(cat "$copy")
    [[ $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") == *vorpa-host* ]] && kill -KILL "$pid"
  done
  expect_status 0
  expect_out '^copies left running: 0 $'
  expect_count '^the copy runs the rest of the script$' "$work/out" 1
  expect_count '^the copy made in a call back goes on with its script$' "$work/out" 1
  expect_err "^r4vorpa: process $(cat "$work/failing.pid"), forked by a script, ends: R_tryEval: Error: the copy fails at the top level$"
  expect_no_err 'error raised'
  expect_count '^next script in' "$work/out" 1
  [[ -f $work/finishing.pid && -f $work/called-back.pid ]] || fail "a copy did not run"
  ;;
forked-call-back)
  # Workers that a script forks may call back into the plug-in, as the script itself may:
  # each runs its call in its own copy, and neither they nor the script wait for ever.
  script after.R "$after_script"
  script workers-call-back.R 'plugin <- dyn.load("'"$build"'/libr4vorpa.so")
wide <- function(text) c(writeBin(utf8ToInt(text), raw(), size = 4), as.raw(c(0, 0, 0, 0)))
call_back <- function(text) invisible(.C(getNativeSymbolInfo("R_executeScript", plugin), wide(text)))
r <- parallel::mclapply(1:3, function(i) { call_back(sprintf("worker <- %d", i)); worker * 10 }, mc.cores = 2)
cat("workers gave", unlist(r), "\n")
p <- parallel::mcparallel(call_back("stop(\"the worker fails\")"))
invisible(parallel::mccollect(p)); cat("failing worker collected\n")'
  host "$work/workers-call-back.R" "$work/after.R"
  expect_status 0
  expect_out '^workers gave 10 20 30 $'
  expect_out '^failing worker collected$'
  expect_out '^R still runs$'
  ;;
forked-output)
  # What a script printed of a line before its workers forked is its own: the workers' lines
  # do not begin with a copy of it.
  script workers-print.R 'cat("progress: ")
r <- parallel::mclapply(1:2, function(i) { cat("worker", i, "\n"); message("worker ", i, " says"); i }, mc.cores = 2)
cat("done\n")'
  host "$work/workers-print.R"
  expect_status 0
  expect_out '^worker 1 $'
  expect_out '^worker 2 $'
  expect_out '^worker 1 says$'
  expect_out '^progress: done$'
  expect_count 'progress' "$work/out" 1
  ;;
messages)
  # R's console reaches the message window line by line, also what a script defers.
  script talks.R 'cat("hello from R\n"); print(1:3); message("forecast ready")
options(warn = 0); f <- function() warning("stock low"); f(); cat("no line end")'
  script later.R 'warning("still heard")'
  # Warnings deferred are printed also when the script quiets the errors that try() prints.
  script quiet.R 'options(show.error.messages = FALSE, warn = 0)
g <- function() warning("heard when errors are quiet"); g()
cat("errors shown:", getOption("show.error.messages"), "\n")'
  host --message-log "$work/log" "$work/talks.R" "$work/later.R" "$work/quiet.R"
  expect_status 0
  expect_out '^errors shown: FALSE $'
  for line in '^hello from R$' '^\[1\] 1 2 3$' '^forecast ready$' 'stock low' '^no line end$' \
    'still heard' 'heard when errors are quiet'; do
    grep -Eq -- "$line" "$work/log" || fail "the message log lacks /$line/"
    expect_out "$line"
  done
  expect_no_err 'hello|forecast|stock low'
  expect_no_out 'In addition'
  ;;
long-failing-script)
  # A failure names its line, found by parsing the script again with source positions: only
  # up to the failing expression, and without R's table of every token (many times the size
  # of the script), whose setting is the script's again after. So a long script that fails
  # early takes no more of the host's memory than it does when it succeeds.
  seq 1 200000 | sed 's/.*/x& <- &/' >"$work/body"
  { echo 'x <- 1'; echo 'stop("demand is missing")'; cat "$work/body"; } >"$work/fails-early.R"
  { echo 'x <- 1'; cat "$work/body"; } >"$work/succeeds.R"
  script report.R 'status <- readLines("/proc/self/status")
cat("peak", sub("[^0-9]*([0-9]+).*", "\\1", grep("^VmHWM", status, value = TRUE)), "\n")
cat("keeps tokens:", getOption("keep.parse.data"), "\n")'
  host "$work/succeeds.R" "$work/report.R"
  expect_status 0
  succeeds=$(sed -n 's/^peak \([0-9]*\) $/\1/p' "$work/out")
  host "$work/fails-early.R" "$work/report.R"
  expect_status 1
  expect_err "$(raised 'Error: demand is missing')"
  expect_err '^at line 2 of the script$'
  expect_out '^keeps tokens: TRUE $'
  fails=$(sed -n 's/^peak \([0-9]*\) $/\1/p' "$work/out")
  [[ -n $succeeds && -n $fails ]] || fail "no peak memory reported"
  ((fails * 4 < succeeds * 5)) ||
    fail "failing early took $fails kB at the peak, running the script through $succeeds kB"
  # The line of an expression that follows others on its line, or expressions over several
  # lines, and after a script that keeps no token table of its own.
  script fails-later.R 'options(keep.parse.data = FALSE)
f <- function(x) {
  x + 1
}

y <- f(1); stop("stock is negative")'
  host "$work/fails-later.R" "$work/report.R"
  expect_status 1
  expect_err "$(raised 'Error: stock is negative')"
  expect_err '^at line 6 of the script$'
  expect_out '^keeps tokens: FALSE $'
  ;;
package-library-unloaded)
  # A script that unloads the package's library leaves R no close call to make: stopping R,
  # between scripts and at the end, is no failure of the model's.
  script unloads.R 'library(vorpa4r); x <- GetData("Output")
library.dynam.unload("vorpa4r", system.file(package = "vorpa4r"))'
  script after.R "$after_script"
  host --save "$work/saved.json" "$work/unloads.R" --restart "$work/after.R"
  expect_status 0
  expect_no_err 'error raised'
  expect_out '^R still runs$'
  [[ -s $work/saved.json ]] || fail "the project was not saved after R stopped"
  ;;
close-without-package)
  # Stopping R costs nothing when no script used the package, installed or not.
  script one.R 'x <- 1'
  R_LIBS= host "$work/one.R"
  expect_status 0
  expect_no_err 'error raised'
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "ok: $case_name"
