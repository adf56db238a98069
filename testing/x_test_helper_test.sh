#!/usr/bin/env bash
# The X test helper's ping against the real program on an X server of the
# test's own: the window answers in time, again and again; stopped
# (SIGSTOP), it answers nothing and the ping fails at its deadline; let go,
# it answers again.
#
# usage: x_test_helper_test.sh PROGRAM X-TEST-HELPER
set -euo pipefail
program=$(realpath "$1") helper=$(realpath "$2")

# shellcheck source=x_waits.sh
source "$(dirname "$0")/x_waits.sh"
need_tools Xvfb

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && { kill -CONT "$pid"; kill "$pid"; } 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || fail "no X server"
unset QT_QPA_PLATFORM
cd "$work"
"$program" &
pid=$!
window=$(wait_window "Quillon conf")

for _ in 1 2 3; do
  ms=$("$helper" ping "$window" 5000) || fail "the window did not answer a ping within 5 s"
  [[ $ms =~ ^[0-9]+$ ]] || fail "the ping printed '$ms', not milliseconds"
done
echo "ok: the window answers a ping, in $ms ms"

kill -STOP "$pid"
if "$helper" ping "$window" 500 2>"$work/err"; then
  fail "a stopped program answered a ping"
fi
grep -q "did not answer a ping within 500 ms" "$work/err" || fail "the failed ping said: $(cat "$work/err")"
kill -CONT "$pid"
"$helper" ping "$window" 5000 >/dev/null || fail "the window did not answer once let go"
echo "PASS: answered in time; not answered while stopped, and the ping failed at its deadline"
