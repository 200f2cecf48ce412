#!/usr/bin/env bash
# The R package against data.table's fwrite/fread of the same frames: every kind and shape
# of identifier on every engine road, scaling to 10^7 rows, small calls, memory, and the
# same transfers inside vorpa-host. Prints one report and writes BUILD/bench/vorpa4r.png.
# Usage: bench/vorpa4r/run.sh BUILD   (BUILD holds libvorpa3.so, rlib/ and vorpa-host)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/bench"
export BENCH_DIR="$here" R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"
# A hung run fails the benchmark instead of stalling it.
rscript() { timeout 1800 Rscript "$@"; }

# Each road is an engine library: the bulk road uses the array functions the engine
# exports; the single road is an engine without them, where the package calls once per value.
road_of() { nm -D --defined-only "$1" | grep -q ' VorpaValueAssignMultiW$' && echo bulk || echo single; }
declare -A roads=()
for library in "$build/libvorpa3.so" "$build/libvorpa3-single.so"; do
  if [[ -e $library ]]; then roads[$(road_of "$library")]=$library; fi
done
main_road=$(road_of "$build/libvorpa3.so")

rscript "$here/project.R" "$work/bench.json"
for road in "${!roads[@]}"; do
  export VORPA4R_ENGINE=${roads[$road]}
  rscript "$here/kinds.R" "$work" "$road"
  rscript "$here/small.R" "$work" "$road"
  rscript "$here/update.R" "$work" "$road"
  rscript "$here/sizes.R" "$work" "$road"
done
export VORPA4R_ENGINE=$build/libvorpa3.so
rscript "$here/scaling.R" "$work" "$main_road"
for kind in 1 4; do
  for operation in GetData SetData; do
    rscript "$here/memory.R" "$work" "$main_road" "$kind" "$operation"
  done
done
BENCH_WORK=$work BENCH_PLACE="plain R" rscript "$here/inhost.R"
BENCH_WORK=$work BENCH_PLACE=host timeout 1800 "$build/vorpa-host" --project "$work/bench.json" \
  --r-home "$(R RHOME)" "$here/inhost.R" >/dev/null
rscript "$here/report.R" "$work" "$build/bench/vorpa4r.png"
