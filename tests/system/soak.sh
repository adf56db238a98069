#!/usr/bin/env bash
# Runs the suites that drive the real program (X and window manager, the
# stalling card, AT-SPI, and the Windows build under Wine) ROUNDS times in
# a row under load, as on a busy CI machine: pinned to CORES while a CPU
# burner loads the same cores, or, with CORES "all", beside a burner on
# every core, twice over. Prints each round's result and the totals; fails
# if any run failed. Uses the builds that scripts/test.sh made
# (build/default and build/windows). Every failed run keeps its output and
# the screenshots of the suites (those of a failed wait among them) in a
# folder of this soak's own under build/soak/, which later soaks leave.
#
# usage: tests/system/soak.sh [ROUNDS [CORES]]   (10 rounds; cores 0,1)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-10}
cores=${2:-0,1}

scripts/deps.sh soak
for build in build/default build/windows; do
  [[ -f $build/CTestTestfile.cmake ]] || {
    echo "soak.sh: no $build: run scripts/test.sh first" >&2
    exit 2
  }
done
logs=build/soak/$(date +%Y%m%d-%H%M%S)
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
pin=()
if [[ $cores == all ]]; then
  stress-ng --cpu $((2 * $(nproc))) --timeout 0 --quiet &
else
  stress-ng --cpu "$(tr ',' '\n' <<<"$cores" | wc -l)" --taskset "$cores" \
    --timeout 0 --quiet &
  pin=(taskset -c "$cores")
fi
burner=$!
echo "soak.sh: $rounds rounds, load on cores $cores; failures kept in $logs"

declare -A passed=() failed=()
# suite NAME FOLDER CTEST-ARGUMENT...: one run of a suite.
suite() {
  local name=$1 folder=$2 start=$SECONDS
  shift 2
  rm -rf "$folder/screenshots"
  if (cd "$folder" && "${pin[@]}" ctest --output-on-failure "$@") \
       >"$logs/$name-$round.log" 2>&1; then
    passed[$name]=$((${passed[$name]:-0} + 1))
    echo "round $round: $name passed in $((SECONDS - start)) s"
    rm "$logs/$name-$round.log"
  else
    failed[$name]=$((${failed[$name]:-0} + 1))
    [[ -d $folder/screenshots ]] && cp -r "$folder/screenshots" "$logs/$name-$round-screenshots"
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
