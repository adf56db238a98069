#!/usr/bin/env bash
# The installed program starts and shows its window "Quillon conf".
#
# Usage: program_test.sh offscreen PROGRAM
#        program_test.sh x11 PROGRAM DESKTOP_ENTRY X_TEST_HELPER
#
# offscreen: Qt's offscreen platform, as on a machine with no display. No
#   outside tool can see such a window, so the test reads Qt's own trace of
#   the accessibility layer, which registers a top-level window under its
#   title when the window is shown; then it ends the program with SIGTERM
#   (nothing else can close a window nobody sees).
# x11: a real X server (Xvfb) with Qt's xcb platform, where the window is
#   found from outside with xdotool, checked for the class the desktop entry
#   names and for the application icon, and closed like a window manager's
#   close button does; the program must then end with status 0.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
mode=$1 program=$2
title="Quillon conf"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Waits up to $2 seconds for process $1 to end and leaves its exit status in
# $status; one that does not end is killed (status 137).
wait_exit() {
  local pid=$1 watchdog
  ( sleep "$2"; kill -KILL "$pid" ) >/dev/null 2>&1 &
  watchdog=$!
  status=0
  wait "$pid" || status=$?
  kill "$watchdog" 2>/dev/null || true
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

case $mode in
offscreen)
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.accessibility.cache.debug=true" \
    "$program" 2>"$work/log" &
  pid=$!; pids+=("$pid")
  shown() { grep -q "name=\"$title\"" "$work/log"; }
  wait_for 20 shown || fail "no window \"$title\" was shown within 20 s; program output:
$(cat "$work/log")"
  kill -0 "$pid" 2>/dev/null || fail "the program ended on its own: $(cat "$work/log")"
  kill -TERM "$pid"
  wait_exit "$pid" 10
  [[ $status == 143 ]] || fail "the program did not end on SIGTERM as expected (status $status)"
  ;;
x11)
  desktop=$3 x_test_helper=$4
  testing=$here/../testing
  # shellcheck source=../testing/xvfb.sh
  source "$testing/xvfb.sh"
  # shellcheck source=../testing/x_waits.sh
  source "$testing/x_waits.sh"
  trap 'cleanup; stop_xvfb' EXIT
  start_xvfb || fail "no X server"

  QT_QPA_PLATFORM=xcb "$program" 2>"$work/log" &
  pid=$!; pids+=("$pid")
  window=$(eventually "$x_deadline" first_viewable --all --onlyvisible --pid "$pid" --name "^$title\$") ||
    fail "no visible window \"$title\" of the program within $x_deadline s; program output:
$(cat "$work/log")"

  # Docks match the window to its desktop entry by its class.
  wm_class=$(grep '^StartupWMClass=' "$desktop" | cut -d= -f2 || true)
  [[ -n $wm_class ]] || fail "$desktop names no StartupWMClass"
  [[ $(xprop -id "$window" WM_CLASS) == *", \"$wm_class\"" ]] ||
    fail "the window's class is not the desktop entry's '$wm_class': $(xprop -id "$window" WM_CLASS)"
  # The application icon reaches the window, at the small and the large
  # sizes that title bars and task switchers show.
  icon=$(xprop -len 100000000 -id "$window" _NET_WM_ICON | grep -a -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)
  for size in 16 32 48 256; do
    [[ $icon == *"Icon ($size x $size)"* ]] || fail "the window has no ${size}x${size} icon; it has: ${icon:-none}"
  done

  "$x_test_helper" close "$window" || fail "could not ask the window to close"
  wait_exit "$pid" 10
  [[ $status == 0 ]] || fail "closing the window did not end the program with status 0 (status $status); output:
$(cat "$work/log")"
  ;;
*)
  fail "unknown mode '$mode'"
  ;;
esac
echo "program ($mode) OK"
