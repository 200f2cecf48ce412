#!/usr/bin/env bash
# The simulated engine's own share of bulk transfers: 10^6 values written in order and in
# random order, read back with the array function, emptied, and 1,000 point writes into
# 10^6 values, for doubles and for 10-character texts. C calls only, no R.
# Usage: bench/sim/run.sh BUILD_DIR [extra Google Benchmark flags]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
program="$build/sim_engine_bench"
[[ -x $program ]] || { echo "sim bench: $program is not built"; exit 1; }
# A hung run fails the benchmark instead of stalling it.
timeout 1200 "$program" --benchmark_counters_tabular=true "$@"
