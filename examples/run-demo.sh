#!/usr/bin/env bash
# The demo: the example distribution model in the simulated host, before and after its R
# scripts. Usage: examples/run-demo.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
host="$build/vorpa-host"
project="$here/distribution.json"

section() { printf '\n==== %s ====\n\n' "$1"; }

section "The model: sites, plants, products, distances, capacities"
"$host" --project "$project" \
  --display Plants --display Markets --display Distance --display Capacity \
  --display PlantManager --display PreferredPlant --display CostPerTonneKm

if [[ ! -f $build/libr4vorpa.so || ! -d $build/rlib/vorpa4r ]]; then
  section "R scripts"
  echo "The plug-in ($build/libr4vorpa.so) or the R package ($build/rlib/vorpa4r) is not built"
  echo "yet, so the R scripts cannot run inside the host; the project is shown as it is."
  exit 0
fi

section "R scripts inside the host: forecast, allocation, report"
result="$build/demo-result.json"
status=0
R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}" "$host" --project "$project" \
  --display PlanYears --display Trend --display ServedBy --display TransportCost \
  --display Utilisation --display PlantStatus --save "$result" \
  "$here/scripts/01_forecast.R" "$here/scripts/02_allocate.R" "$here/scripts/03_report.R" \
  || status=$?
echo "The model's data after the scripts: $result"
exit "$status"
