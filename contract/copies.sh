#!/usr/bin/env bash
# Each deliverable that builds on its own (the simulated engine, the host plug-in's interface
# library, the R package) keeps a copy of the engine contract. `copies.sh check` fails when a
# copy differs from the master; `copies.sh sync` writes the master over every copy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
master=$root/contract/vorpa_engine.h
copies=(sim/engine/include r4vorpa/vorpaifc vorpa4r/src)
status=0
for dir in "${copies[@]}"; do
  copy=$root/$dir/vorpa_engine.h
  case ${1:-check} in
    sync) cp "$master" "$copy" ;;
    check) cmp -s "$master" "$copy" || { echo "$dir/vorpa_engine.h differs from contract/vorpa_engine.h (make contract copies it)"; status=1; } ;;
    *) echo "usage: $0 check|sync" >&2; exit 2 ;;
  esac
done
exit $status
