#!/usr/bin/env bash
# The data road through the simulated host under valgrind's memcheck: R starts inside the
# host, a script reads and writes model data through the package, R stops. Passes when
# valgrind finds no error whose stack runs through the project's own code (the host, the
# engine, the plug-in, the package's library); R's own findings are listed but not counted.
# glibc's AVX2 wide-string functions read past the end of strings in whole words, which
# valgrind 3.19 reports as invalid reads: GLIBC_TUNABLES turns them off for the run, so
# glibc takes its plain versions. Takes a few minutes.
# Usage: valgrind-road.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"
command -v valgrind >/dev/null || { echo "valgrind is not installed (make deps)"; exit 1; }

cat >"$work/road.R" <<'R'
output <- vorpa4r::GetData("Output")
vorpa4r::SetData(data.frame(Plants = output$Plants, Share = output$Output / sum(output$Output)), "Share", 0)
cat("shares written\n")
R
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2_Usable,-AVX2 timeout 1200 valgrind --tool=memcheck \
  --num-callers=50 --log-file="$work/valgrind.log" \
  "$build/vorpa-host" --project "$here/model.json" --r-home "$(R RHOME)" --display Share \
  "$work/road.R" >"$work/out" 2>&1
status=$?
cat "$work/out"
[[ $status -eq 0 ]] || { echo "the host failed under valgrind (status $status)"; cat "$work/valgrind.log"; exit 1; }

# One error is a block of lines that starts with its description and runs to a blank line.
ours='vorpa-host|libvorpa3\.so|libr4vorpa\.so|vorpa4r\.so'
awk -v ours="$ours" '
  /^==[0-9]+== [A-Z]/ && !inblock { inblock = 1; block = ""; }
  inblock { block = block $0 "\n" }
  /^==[0-9]+== $/ && inblock { inblock = 0; if (block ~ /(at|by) 0x/) { total++; if (block ~ ours) { mine++; printf "%s", block } } }
  END { printf "valgrind: %d errors in all, %d in the project'"'"'s code\n", total, mine; exit mine > 0 }
' "$work/valgrind.log"
mine=$?
grep -E 'ERROR SUMMARY|definitely lost' "$work/valgrind.log"
exit $mine
