# Shared by the end-to-end scripts (sourced, with their arguments BUILD_DIR CASE): the work
# folder, the R library the build installed, and the checks on a run of the simulated host,
# whose outcome each script's host() leaves in $status, $work/out and $work/err.
set -uo pipefail
build=$(cd "$1" && pwd)
case_name=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$work/out"
  echo "--- stderr"; cat "$work/err"
  if [[ -f $work/log ]]; then echo "--- message log"; cat "$work/log"; fi
  exit 1
}
expect_status() { [[ $status -eq $1 ]] || fail "exit status $status, expected $1"; }
expect_out() { grep -Eq -- "$1" "$work/out" || fail "stdout lacks /$1/"; }
expect_err() { grep -Eq -- "$1" "$work/err" || fail "stderr lacks /$1/"; }
expect_no_out() { ! grep -Eq -- "$1" "$work/out" || fail "stdout has /$1/"; }
expect_no_err() { ! grep -Eq -- "$1" "$work/err" || fail "stderr has /$1/"; }
script() { printf '%s\n' "$2" >"$work/$1"; }
