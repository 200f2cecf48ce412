#!/usr/bin/env bash
# Whole processes side by side: the host starting R through the plug-in for a one-line
# script (start, script, stop) against Rscript running the same line. Target: the host at
# most 1.0 times the time of Rscript.
#
# The two commands take turns, run after run, so that a machine busy with other work slows
# both alike; the figures are medians of wall-clock and of CPU (user + system) time.
# Usage: bench/r4vorpa/run.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${2:-25}
export R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"

command -v Rscript >/dev/null || { echo "r4vorpa bench: Rscript is missing (make deps)"; exit 1; }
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
# A real host knows its R home from its own settings; the simulated host would otherwise
# spend a run of the `R` script on finding it, which is no part of the plug-in's work.
r_home=$(R RHOME)
host() { "$build/vorpa-host" --project "$here/model.json" --r-home "$r_home" "$work/one-line.R"; }
plain() { Rscript -e 'x <- 1'; }

# Both must succeed, or the figures compare failures.
host >/dev/null 2>&1 || { echo "r4vorpa bench: the host run fails"; host; exit 1; }
plain >/dev/null 2>&1 || { echo "r4vorpa bench: the plain R run fails"; plain; exit 1; }

TIMEFORMAT='%R %U %S'
for ((i = 0; i < 3; i++)); do host >/dev/null 2>&1; plain >/dev/null 2>&1; done  # warm caches
for ((i = 0; i < runs; i++)); do
  { time host >/dev/null 2>&1; } 2>>"$work/host.times"
  { time plain >/dev/null 2>&1; } 2>>"$work/plain.times"
done

median() {  # column 1: wall, 2: CPU (user + system), in ms
  awk -v c="$2" '{ print (c == 1 ? $1 : $2 + $3) * 1000 }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
host_wall=$(median "$work/host.times" 1)
plain_wall=$(median "$work/plain.times" 1)
host_cpu=$(median "$work/host.times" 2)
plain_cpu=$(median "$work/plain.times" 2)
awk -v hw="$host_wall" -v pw="$plain_wall" -v hc="$host_cpu" -v pc="$plain_cpu" -v n="$runs" 'BEGIN {
  printf "r4vorpa start-up, %d runs each, medians:\n", n
  printf "  vorpa-host + plug-in: wall %6.0f ms, CPU %6.0f ms\n", hw, hc
  printf "  Rscript:              wall %6.0f ms, CPU %6.0f ms\n", pw, pc
  printf "  ratio host / Rscript: wall %.3f, CPU %.3f (target <= 1.0): %s\n", hw / pw, hc / pc,
         (hw / pw <= 1.0 ? "met" : "NOT met")
}'

# Small calls: a model that runs R in a loop pays the plug-in's cost per script. 2,000
# one-line scripts in one host run, less a run of one, against R parsing and evaluating the
# same line 2,000 times itself.
calls=2000
scripts=()
for ((i = 1; i <= calls; i++)); do echo "x <- $i" >"$work/call-$i.R"; scripts+=("$work/call-$i.R"); done
TIMEFORMAT='%R'
one=$( { time "$build/vorpa-host" --project "$here/model.json" --r-home "$r_home" "${scripts[0]}" >/dev/null 2>&1; } 2>&1)
many=$( { time "$build/vorpa-host" --project "$here/model.json" --r-home "$r_home" "${scripts[@]}" >/dev/null 2>&1; } 2>&1)
in_r=$(Rscript -e 'n <- as.integer(commandArgs(TRUE)[1])
t <- system.time(for (i in seq_len(n)) eval(parse(text = paste("x <-", i)), globalenv()))
cat(t[["elapsed"]])' "$calls")
awk -v one="$one" -v many="$many" -v r="$in_r" -v n="$calls" 'BEGIN {
  printf "  one-line script, per call: plug-in %.0f us, R parsing and evaluating it %.0f us\n",
         (many - one) / (n - 1) * 1e6, r / n * 1e6
}'

# Interrupt latency: the host makes an interrupt pending half a second into each script and
# reports how long the call took to return after it. Target: under 0.5 s.
printf 'repeat {}\n' >"$work/repeat.R"
printf 'while (TRUE) x <- sqrt(2)\n' >"$work/busy.R"
printf 'Sys.sleep(60)\n' >"$work/sleep.R"
# Each interrupted script is an error the host reports, so its status is not success.
{ "$build/vorpa-host" --project "$here/model.json" --r-home "$r_home" --interrupt-after 0.5 \
  "$work/repeat.R" "$work/busy.R" "$work/sleep.R" 2>&1 >/dev/null || true; } |
  sed -n 's/.*returned \([0-9.]*\) s after the interrupt/\1/p' |
  awk 'BEGIN { split("repeat {}|while (TRUE) x <- sqrt(2)|Sys.sleep(60)", name, "|") }
       { worst = $1 > worst ? $1 : worst; printf "  interrupt of %-26s stopped after %.3f s\n", name[NR], $1 }
       END { printf "  worst interrupt latency %.3f s (target < 0.5): %s\n", worst, (NR == 3 && worst < 0.5 ? "met" : "NOT met") }'
