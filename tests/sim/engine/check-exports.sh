#!/usr/bin/env bash
# The engine library exports exactly the functions its header declares (its own VORPA_API
# lines and the rows of the contract it includes, vorpa_engine.h beside it), under the SONAME
# that lets a plug-in find the host's copy by file name.
# A variant of the library may leave out some of the header's functions, named after it.
# Usage: check-exports.sh LIBRARY HEADER [OMITTED-FUNCTION...]
set -euo pipefail
library=$1
header=$2
shift 2
omitted=" $* "
contract=$(dirname "$header")/vorpa_engine.h
declared=$({
  grep -oE '^VORPA_API [^(]*\b(Vorpa[A-Za-z0-9]+)\(' "$header" | grep -oE 'Vorpa[A-Za-z0-9]+\($' | tr -d '('
  grep -oE '^ *X\(Vorpa[A-Za-z0-9]+,' "$contract" | grep -oE 'Vorpa[A-Za-z0-9]+'
} |
  while read -r name; do [[ $omitted == *" $name "* ]] || echo "$name"; done | sort)
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
if [[ "$declared" != "$exported" ]]; then
  echo "exported symbols differ from the header's declarations:"
  diff <(echo "$declared") <(echo "$exported") || true
  exit 1
fi
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libvorpa3.so ]] || { echo "SONAME is '$soname', not libvorpa3.so"; exit 1; }
echo "ok: $(echo "$declared" | wc -l) functions, SONAME $soname"
