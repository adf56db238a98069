#!/usr/bin/env bash
# The window as a screen reader sees it: the real program on a private X
# server with a window manager of its own, exposed through a private D-Bus
# session and AT-SPI bus, and queried over AT-SPI by accessibility_test.py
# (pyatspi), which puts a time limit on every call. A failed run leaves
# the screen and the window tree in SCREENSHOT-FOLDER.
#
# usage: accessibility_test.sh PROGRAM TEST-SCRIPT X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
program=$(realpath "$1") script=$(realpath "$2") helper=$(realpath "$3")
shots=$(realpath -m "$4")

# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"

# pyatspi is Debian's package, for Debian's Python, whatever python3 the
# PATH finds first.
python=/usr/bin/python3
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher \
                 /usr/libexec/at-spi2-core/at-spi-bus-launcher \
                 /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && { launcher=$candidate; break; }
done
[[ -n $launcher ]] || fail "at-spi-bus-launcher is not installed (at-spi2-core)"
need_tools dbus-run-session Xvfb metacity xdotool xprop xclip
"$python" -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed"

# Everything below runs in a D-Bus session of its own, which ends with it.
if [[ -z ${QUILLON_A11Y_SESSION:-} ]]; then
  export QUILLON_A11Y_SESSION=1
  exec timeout --kill-after=10 240 dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
pid=
cleanup() {
  (($? == 0)) || x_record_failure accessibility
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# A private display: the window manager must not reach the display that
# other tests share.
start_xvfb || fail "no X server"
# "Ā", which the test types to be refused, gets a key of its own before the
# program reads the keyboard map: typed on a key mapped for the moment, it
# can reach a loaded program after the key is unmapped again.
"$helper" bind Amacron >/dev/null || fail "cannot bind a key for Ā"
unset QT_QPA_PLATFORM

"$launcher" --launch-immediately --a11y=1 >"$work/bus.log" 2>&1 &
pids+=($!)
metacity --sm-disable --no-composite >"$work/wm.log" 2>&1 &
pids+=($!)
# A window mapped before the window manager runs is not given the focus,
# and a program started before the bus is up does not find it.
ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
    xprop -root AT_SPI_BUS 2>/dev/null | grep -q "unix:"
}
eventually "$x_deadline" ready || fail "the window manager or the accessibility bus did not start"

mkdir "$work/cwd"
# The save dialog opens in the working folder; the file goes there. The
# program is a child of this shell, whose status the failure report reads.
cd "$work/cwd"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")

status=0
"$python" "$script" --pid "$pid" --folder "$work/cwd" || status=$?
if [[ $status -ne 0 ]]; then
  echo "--- program output" >&2
  cat "$work/program.log" >&2 || true
fi
exit "$status"
