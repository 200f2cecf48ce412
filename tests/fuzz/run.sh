#!/usr/bin/env bash
# Builds every libFuzzer target (each a folder of its own that calls vorpa_add_fuzzer, see
# Fuzzing.cmake) in a clang tree of its own, with AddressSanitizer, UndefinedBehaviorSanitizer
# and coverage on all libraries, and runs each target for SECONDS, seeded from its folder's corpus/.
# Usage: tests/fuzz/run.sh BUILD_DIR SECONDS      (make fuzz: 300 s each; make test: 20 s each)
# New inputs found go to BUILD_DIR/fuzz-corpus/<target>, crashes to BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-20}
jobs=$(nproc)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DVORPA_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" --target vorpa_fuzzers -j "$jobs"
build=$(cd "$build" && pwd)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
while read -r target folder; do
  [ -n "$target" ] || continue
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  [ -d "$folder/corpus" ] && seeds=("$folder/corpus")
  log="$build/$target.log"
  echo "== $target: ${seconds}s (log: $log)"
  if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  else
    tail -n 60 "$log"
    echo "FAILED: $target (reproducer in $artifacts)"
    status=1
  fi
done <"$build/fuzz-targets.txt"
exit $status
