#!/usr/bin/env bash
# GetData/SetData against data.table's fread/fwrite of the same rows, at 100,000 and
# 1,000,000 values, plus the peak memory of a 1,000,000-row GetData.
# Usage: bench/vorpa4r/run.sh BUILD   (BUILD holds libvorpa3.so and rlib/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VORPA4R_ENGINE="$build/libvorpa3.so" R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"
Rscript "$here/project.R" "$work/bench.json"
Rscript "$here/speed.R" "$work"
Rscript "$here/memory.R" "$work"
