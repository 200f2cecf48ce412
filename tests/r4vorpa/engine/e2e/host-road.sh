#!/usr/bin/env bash
# End-to-end cases through the simulated host: the plug-in starts R inside vorpa-host, runs
# the scripts, and every failure comes back as an error raised in the model.
# Usage: host-road.sh BUILD_DIR CASE. Exit 77 means skipped (the R package is not built).
source "$(dirname "$0")/road.sh"
project=$here/model.json
host() {
  "$build/vorpa-host" --project "$project" "$@" >"$work/out" 2>"$work/err"
  status=$?
}
need_package() {
  Rscript -e 'suppressMessages(library(vorpa4r))' >/dev/null 2>&1 || {
    echo "vorpa4r is not installed in ${R_LIBS:-the default library}: skipped"
    exit 77
  }
}

case $case_name in
output-and-errors)
  # R's own output reaches the model's message window (the simulated host prints it on
  # stdout); an R error is raised in the model with its location, and the scripts after it
  # run in the same R.
  script first.R 'x <- 1; cat("hello from R\n"); print(summary(c(2, 4, 6)))
warning("stock below minimum"); message("forecast ready")'
  script broken.R 'y <- 2; stop("demand exceeds capacity"); y <- 3'
  script later.R 'if (y != 2) stop("state lost"); cat("later script sees y =", y, "\n")'
  host "$work/first.R" "$work/broken.R" "$work/later.R"
  expect_status 1
  expect_out '^hello from R$'
  expect_out 'Median'
  expect_out 'stock below minimum'
  expect_out 'forecast ready'
  expect_err 'error raised in R_executeScript \(severity 1\): R_tryEval: Error: demand exceeds capacity'
  expect_out '^later script sees y = 2 $'
  expect_no_err 'state lost'
  ;;
parse-error)
  # Errors R's parser raises itself name the script's line as every other error does, and
  # the modeller's message ends there, without a blank line.
  script unclosed.R 'cat("never printed\n"); f('
  script escape.R 'x <- "\q"'
  script nul.R 'x <- 1
y <- "a\0b"'
  printf 'cat("never printed\\n")\n\nlabel <- "Venlo' >"$work/open-string.R"
  script later.R 'cat("R still runs\n")'
  host "$work/unclosed.R" "$work/escape.R" "$work/nul.R" "$work/open-string.R" "$work/later.R"
  expect_status 1
  expect_err 'error raised in R_executeScript \(severity 1\): R_tryEval: PARSE_INCOMPLETE$'
  expect_err "error raised in R_executeScript \\(severity 1\\): R_tryEval: Error: '\\\\q' is an unrecognized escape"
  expect_err 'R_tryEval: Error: nul character not allowed \(line 2\)$'
  expect_err '^at line 2 of the script$'
  expect_err 'R_tryEval: PARSE_INCOMPLETE: 3: unexpected INCOMPLETE_STRING$'
  expect_no_err '^$'
  expect_out '^R still runs$'
  ! grep -q 'never printed' "$work/out" || fail "an unparsable script was evaluated"
  ;;
quit)
  # A script written for Rscript may end with q(): inside the host that stops the script
  # with an error instead of ending the host and the model with it.
  script ends.R 'cat("before quit\n"); q(save = "no"); cat("after quit\n")'
  script next.R 'cat("next script runs\n")'
  host "$work/ends.R" "$work/next.R"
  expect_status 1
  expect_out '^before quit$'
  expect_err '^vorpa-host: error raised in R_executeScript \(severity 1\): R_tryEval: R cannot quit inside the host: the script stops here$'
  expect_err '^at line 1 of the script$'
  expect_out '^next script runs$'
  ! grep -q 'after quit' "$work/out" || fail "the script went on after q()"
  ;;
bad-r-home)
  script any.R 'cat("never printed\n")'
  host --r-home "$work/no-r" "$work/any.R"
  expect_status 1
  expect_err "error raised in R_initialize \\(severity 1\\): Could not locate R, shared object $work/no-r/lib/libR.so could not be opened\\.\\.\\."
  ! grep -q 'never printed' "$work/out" || fail "a script ran without R"
  # A home that the host's locale cannot write is named, and why it cannot be opened.
  LC_ALL=C host --r-home "$work/R-für-Modelle" "$work/any.R"
  expect_status 1
  expect_err "error raised in R_initialize \\(severity 1\\): Could not locate R: the R home $work/R-für-Modelle holds characters that the host's locale \\(C\\) cannot write"
  ! grep -q 'never printed' "$work/out" || fail "a script ran without R"
  # A directory whose lib/libR.so is R's own but that is no R home (as /usr is through
  # /usr/lib/libR.so): R would start there, miss its base package and end the host.
  mkdir -p "$work/not-r-home/lib"
  ln -s "$(R RHOME)/lib/libR.so" "$work/not-r-home/lib/libR.so"
  host --r-home "$work/not-r-home" --display Share "$work/any.R"
  expect_status 1
  expect_err "error raised in R_initialize \\(severity 1\\): Could not locate R: $work/not-r-home is not an R home, its base package $work/not-r-home/library/base/R/base cannot be read"
  expect_out 'Share'
  ! grep -q 'never printed' "$work/out" || fail "a script ran without R"
  ;;
relative-r-home)
  # An R home relative to the host's working directory: R still finds its packages once a
  # script has moved R's working directory elsewhere.
  home=$(R RHOME)
  script moves.R 'setwd(tempdir()); library(tools)
cat("R home:", R.home(), "\n"); cat("extension:", file_ext("plan.csv"), "\n")'
  cd "$(dirname "$home")"
  host --r-home "$(basename "$home")" "$work/moves.R"
  cd - >/dev/null
  expect_status 0
  expect_out "^R home: $home \$"
  expect_out '^extension: csv $'
  ;;
temp-dir)
  # R's session directory goes when the host process ends, as it does for a plain R session.
  script where.R 'cat("tempdir:", tempdir(), "\n"); writeLines("x", file.path(tempdir(), "f"))'
  host "$work/where.R"
  expect_out '^tempdir: '
  dir=$(sed -n 's/^tempdir: \(.*\) $/\1/p' "$work/out")
  [[ -n $dir && ! -e $dir ]] || fail "R's temporary directory '$dir' is left behind"
  ;;
clean-run)
  # The close script loads the package and finds no project of its own to close.
  need_package
  script one.R 'x <- 1'
  host "$work/one.R"
  expect_status 0
  expect_no_err 'error raised'
  ;;
data-road)
  # GetData and SetData inside the host, on the engine the host has loaded: no LoadVorpa.
  need_package
  script shares.R 'output <- vorpa4r::GetData("Output")
share <- data.frame(Plants = output$Plants, Share = round(output$Output / sum(output$Output), 3))
vorpa4r::SetData(share, "Share", 0)
cat("total output", sum(output$Output), "\n")'
  host --display Share --save "$work/saved.json" "$work/shares.R"
  expect_status 0
  expect_out '^total output 240.5 $'
  expect_out '^Share \(3 values\)'
  expect_out '^Antwerp +0\.501'
  expect_out '^Lyon +0\.333'
  expect_out '^Porto +0\.166'
  grep -q '"Share"' "$work/saved.json" || fail "the saved project lacks Share"
  ;;
forked-writes)
  # A process forked inside the host has a copy of the model: it may read it, but a write
  # there would be lost, so it is refused, even as the package's first data call.
  need_package
  script forks.R 'in_child <- function(expr) parallel::mccollect(parallel::mcparallel(
  tryCatch(expr, error = function(e) conditionMessage(e))))[[1]]
cat("first use in a child:", in_child(vorpa4r::SetData(data.frame(Plants = "Lyon", Share = 0.9), "Share", 0)), "\n")
loadNamespace("vorpa4r")
cat("child reads", nrow(in_child(vorpa4r::GetData("Output"))), "rows\n")
cat("child writes:", in_child(vorpa4r::SetData(data.frame(Plants = "Lyon", Share = 0.9), "Share", 0)), "\n")'
  host --display Share "$work/forks.R"
  expect_status 0
  expect_out '^child reads 3 rows$'
  expect_out '^first use in a child: Data cannot be written from process [0-9]+, forked from process [0-9]+ where the engine holds the model'
  expect_out '^child writes: Data cannot be written from process [0-9]+, forked from process [0-9]+ where the engine holds the model'
  if grep -Eq '^Lyon +0\.9' "$work/out"; then fail "the child's write reached the model"; fi
  ;;
restart)
  # A model that stops R and starts it again: the process keeps the R it started, the second
  # session sees the first one's global environment, and both close scripts run cleanly.
  need_package
  script first.R 'x <- 41; d <- vorpa4r::GetData("Output"); cat("first session rows", nrow(d), "\n")'
  script second.R 'cat("second session x =", x + 1, "\n")
vorpa4r::SetData(data.frame(Plants = "Lyon", Share = 1), "Share", 0)'
  host --display Share "$work/first.R" --restart "$work/second.R"
  expect_status 0
  expect_no_err 'error raised'
  expect_out '^first session rows 3 $'
  expect_out '^second session x = 42 $'
  expect_out '^Lyon +1$'
  ;;
value-edges)
  # Empty sets filled from R, R's NA beside NaN, an int R's integers cannot hold, clearing an
  # element, and the engine's reason for a refused label: through a save and a second run.
  need_package
  project=$work/edges.json
  cp "$here/edges.json" "$project"
  script write.R 'f <- vorpa4r::GetData("F")
cat("F:", nrow(f), "rows, columns", names(f), "\n")
vorpa4r::SetData(data.frame(Cities = c("Oslo", "Lima", "Rome"), F = c(NA, NaN, 1.5)), "F", 1)
vorpa4r::SetData("Oslo", "Capital", 0)
vorpa4r::SetData("", "Capital", 0)
cat("Capital: [", vorpa4r::GetData("Capital"), "]\n", sep = "")
low <- vorpa4r::GetData("Low")
cat("Low:", format(low), typeof(low), "\n")
vorpa4r::SetData(low, "Low", 0)'
  script refused.R 'vorpa4r::SetData(data.frame(Years = 1073741826L, Count = 1L), "Count", 1)'
  host --save "$work/saved.json" "$work/write.R" "$work/refused.R"
  expect_status 1
  expect_out '^F: 0 rows, columns Cities F $'
  expect_out '^Capital: \[\]$'
  expect_out '^Low: -2147483648 double $'
  expect_out '^Warning: Identifier Low holds -2147483648'
  expect_err "label 1073741826 in Set Years, and the engine refused to add it: .*outside the integers -1073741821 to 1073741825 that set 'Years' can hold"
  grep -q '"NA"' "$work/saved.json" && grep -q '"NaN"' "$work/saved.json" \
    || fail "the saved project does not keep NA and NaN apart: $(cat "$work/saved.json")"

  project=$work/saved.json
  script read.R 'f <- vorpa4r::GetData("F")
kind <- function(x) if (is.nan(x)) "NaN" else if (is.na(x)) "NA" else format(x)
for (i in seq_len(nrow(f))) cat("F", f$Cities[i], kind(f$F[i]), "\n")
cat("Low:", format(suppressWarnings(vorpa4r::GetData("Low"))), "\n")'
  host "$work/read.R"
  expect_status 0
  expect_out '^F Oslo NA $'
  expect_out '^F Lima NaN $'
  expect_out '^F Rome 1.5 $'
  expect_out '^Low: -2147483648 $'
  ;;
failed-save)
  # A save that fails part-way, after R has run in the process, keeps the old file.
  need_package
  project=$work/edges.json
  cp "$here/edges.json" "$project"
  script grow.R 'vorpa4r::SetData(data.frame(Cities = sprintf("City %04d", 1:500), F = 1), "F", 1)'
  (ulimit -f 4; host --save "$project" "$work/grow.R"; exit $status)
  status=$?
  expect_status 1
  expect_err "cannot save the project to '$project'.*File too large"
  cmp -s "$here/edges.json" "$project" || fail "the project file changed"
  [[ $(ls -A "$work" | grep -c json) -eq 1 ]] || fail "files left behind: $(ls -A "$work")"
  ;;
fresh-r)
  # R stays loaded across R_terminate and R_initialize: a model that wants a fresh R clears
  # the global environment and detaches what it attached, as the README shows.
  need_package
  script first.R 'x <- 1; set.seed(1); library(tools)'
  script second.R 'local({
  rm(list = ls(all.names = TRUE, envir = globalenv()), envir = globalenv())
  keep <- c(".GlobalEnv", paste0("package:", c(getOption("defaultPackages"), "base")), "Autoloads")
  for (p in setdiff(search(), keep)) detach(p, character.only = TRUE)
})
cat("globals:", length(ls(all.names = TRUE)), "\n")
cat("x exists:", exists("x"), "\n")
cat("seed exists:", exists(".Random.seed", envir = globalenv()), "\n")
cat("tools attached:", "package:tools" %in% search(), "\n")'
  host "$work/first.R" --restart "$work/second.R"
  expect_status 0
  expect_out '^globals: 0 $'
  expect_out '^x exists: FALSE $'
  expect_out '^seed exists: FALSE $'
  expect_out '^tools attached: FALSE $'
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "ok: $case_name"
