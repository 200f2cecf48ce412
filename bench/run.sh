#!/usr/bin/env bash
# Runs every benchmark suite (bench/<suite>/run.sh) against a build directory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
for suite in "$here"/*/run.sh; do
  [ -x "$suite" ] || continue
  echo "== $(basename "$(dirname "$suite")")"
  "$suite" "$build"
done
