#!/usr/bin/env bash
# Whole processes side by side: the host starting R through the plug-in for a one-line
# script (start, script, stop with the package's close call) against plain R doing the same
# work. Target: the host at most 1.1 times the time of plain R.
# Usage: bench/r4vorpa/run.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${2:-30}
export R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"

for tool in hyperfine Rscript; do
  command -v "$tool" >/dev/null || { echo "r4vorpa bench: $tool is missing (make deps)"; exit 1; }
done
for file in "$build/vorpa-host" "$build/libr4vorpa.so" "$build/libvorpa3.so"; do
  [[ -e $file ]] || { echo "r4vorpa bench: $file is not built"; exit 1; }
done
if ! Rscript -e 'suppressMessages(library(vorpa4r))' >/dev/null 2>&1; then
  echo "r4vorpa bench: the R package vorpa4r is not installed in $build/rlib; skipped"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'x <- 1' >"$work/one-line.R"
host_command="'$build/vorpa-host' --project '$here/model.json' '$work/one-line.R'"
plain_command="Rscript -e 'x <- 1; invisible(vorpa4r::CloseProject())'"

# Both must succeed, or the figures compare failures.
eval "$host_command" >/dev/null || { echo "r4vorpa bench: the host run fails"; exit 1; }
eval "$plain_command" >/dev/null || { echo "r4vorpa bench: the plain R run fails"; exit 1; }

hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n "vorpa-host + plug-in" "$host_command" -n "Rscript" "$plain_command"

# Ratio of the means, read with R itself (no JSON tool needed beyond what R has).
Rscript -e '
  lines <- readLines(commandArgs(TRUE)[1])
  means <- as.numeric(sub(".*\"mean\": *([0-9.eE+-]+).*", "\\1", grep("\"mean\"", lines, value = TRUE)))
  ratio <- means[1] / means[2]
  cat(sprintf("r4vorpa: host %.1f ms, Rscript %.1f ms, ratio %.3f (target <= 1.1): %s\n",
              1000 * means[1], 1000 * means[2], ratio, if (ratio <= 1.1) "met" else "NOT met"))
' "$work/times.json"
