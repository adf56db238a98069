#!/usr/bin/env bash
# Runs the suites that drive the real program (X and window manager,
# AT-SPI, and the Windows build under Wine) ROUNDS times in a row, pinned
# to two cores while a CPU burner loads the same two cores, as on a busy CI
# machine. Prints each round's result and the totals; fails if any run
# failed. Uses the builds that scripts/test.sh made (build/default and
# build/windows); the failed runs' output is kept in build/soak.
#
# usage: tests/system/soak.sh [ROUNDS]     (10 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-10}
cores=0,1

scripts/deps.sh soak
for build in build/default build/windows; do
  [[ -f $build/CTestTestfile.cmake ]] || {
    echo "soak.sh: no $build: run scripts/test.sh first" >&2
    exit 2
  }
done
logs=build/soak
rm -rf "$logs"
mkdir -p "$logs"

# shellcheck source=testing/wine_session.sh
source testing/wine_session.sh
burner=
cleanup() {
  [[ -n $burner ]] && kill "$burner" 2>/dev/null || true
  stop_wine_session
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start_wine_session >/dev/null
stress-ng --cpu 2 --taskset "$cores" --timeout 0 --quiet &
burner=$!

declare -A passed=() failed=()
# suite NAME FOLDER CTEST-ARGUMENT...: one run of a suite, without the
# windows preset's second try.
suite() {
  local name=$1 folder=$2 start=$SECONDS
  shift 2
  if (cd "$folder" && taskset -c "$cores" ctest --output-on-failure "$@") \
       >"$logs/$name-$round.log" 2>&1; then
    passed[$name]=$((${passed[$name]:-0} + 1))
    echo "round $round: $name passed in $((SECONDS - start)) s"
    rm "$logs/$name-$round.log"
  else
    failed[$name]=$((${failed[$name]:-0} + 1))
    echo "round $round: $name FAILED in $((SECONDS - start)) s ($logs/$name-$round.log)"
  fi
}
for ((round = 1; round <= rounds; round++)); do
  suite x11 build/default -L x11
  suite a11y build/default -L a11y
  suite wine build/windows -L wine -j 2
done

status=0
for name in x11 a11y wine; do
  echo "$name: ${passed[$name]:-0} of $rounds rounds passed"
  ((${failed[$name]:-0} == 0)) || status=1
done
exit "$status"
