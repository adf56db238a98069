#!/usr/bin/env bash
# End to end: the real program in a real X server, driven by real input
# events. It sets rows, an 8-bit name and two colors, writes a boot.ini
# through the save dialog and compares its bytes, runs the command again
# into a missing folder for the error box, then closes the window the way a
# window manager's close button does and expects the process to end.
# Screenshots of the window go to SCREENSHOT-FOLDER.
#
# usage: end_to_end_test.sh PROGRAM X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
program=$1 helper=$2 shots=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

# Fails rather than skips: CI must not pass without this test having run.
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY (scripts/test.sh starts Xvfb for this test)"
for tool in xdotool xwininfo xprop import cmp; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
pid=
spare_key=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  [[ -n $spare_key ]] && "$helper" unbind "$spare_key" || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
# "é" gets a key of its own before the program reads the keyboard map.
spare_key=$("$helper" bind eacute) || fail "cannot bind a key for é"
sleep 0.2

# The dialog has no initial folder, so it opens in the working folder.
cd "$work"
unset QT_QPA_PLATFORM
"$program" &
pid=$!

# Waits for a visible window whose title is exactly $1; prints its id.
wait_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) ||
    fail "no window titled '$1'"
  echo "$id"
}
# Waits until no visible window is titled exactly $1.
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' is still open"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.1; }

window=$(wait_window "Quillon conf")
[[ $(xdotool getwindowname "$window") == "Quillon conf" ]] ||
  fail "title is '$(xdotool getwindowname "$window")'"
info=$(xwininfo -id "$window")
for want in "Absolute upper-left X:  194" "Absolute upper-left Y:  115" \
            "Width: 580" "Height: 446"; do
  grep -q "$want" <<<"$info" || fail "window geometry: no '$want' in: $info"
done
hints=$(xprop -id "$window")
grep -q "_NET_WM_WINDOW_TYPE_UTILITY" <<<"$hints" || fail "not a tool window"
grep -q "program specified minimum size: 580 by 446" <<<"$hints" &&
  grep -q "program specified maximum size: 580 by 446" <<<"$hints" ||
  fail "window is resizable"
sleep 0.5
import -window "$window" "$shots/quillon-conf-start.png"

click 30 165                     # RadioGroup1 row 3, in its visible strip
click 100 365                    # RadioGroup2 "SMC Recovery"
click 130 162                    # Edit3
xdotool key ctrl+a
xdotool type --delay 30 "Café"
sleep 0.3                        # let the edit take the keys before a click
click 466 104                    # ScrollBar3's right arrow: blue 1
xdotool key End                  # blue 31
click 359 176                    # ScrollBar5's left arrow: green 30
sleep 0.3
import -window "$window" "$shots/quillon-conf-filled.png"

click 464 252                    # Button1, "Make boot.ini"
dialog=$(wait_window "Save As")
sleep 0.5
xdotool type --delay 30 "boot.ini"
xdotool key Return
wait_gone "Save As"
done_box=$(wait_window "!")
sleep 0.3
xdotool key Return
wait_gone "!"

expected="$work/expected"
printf 'ch\r\nFennick 1.5b\r\nTethra\r\nCaf\xe9\r\nOrvalis\r\n' >"$expected"
printf 'gp:\\gpmm\\fennick.fxe\r\ngp:\\gpmm\\tethra.fxe\r\n' >>"$expected"
printf 'gp:\\gpmm\\lumo.fxe\r\ngp:\\gpmm\\orvalis.fxe\r\n' >>"$expected"
printf '\x3f\x00\xbf\xff' >>"$expected"
[[ -f "$work/boot.ini" ]] || fail "no boot.ini written; folder holds: $(ls -A "$work")"
cmp "$expected" "$work/boot.ini" ||
  fail "boot.ini differs: $(od -An -c "$work/boot.ini" | tr -s ' ')"

# A second run opens on the confirmed name; a folder that does not exist
# gives the error box, captioned with the application title, and the
# window carries on.
click 464 252
dialog=$(wait_window "Save As")
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 30 "missing/boot.ini"
xdotool key Return
wait_gone "Save As"
error_box=$(wait_window "Quillon-conf")
sleep 0.3
import -window "$error_box" "$shots/quillon-conf-error.png"
xdotool key Return
wait_gone "Quillon-conf"
[[ ! -e "$work/missing" ]] || fail "the failed command created a folder"
cmp "$expected" "$work/boot.ini" || fail "the failed command changed boot.ini"
xwininfo -id "$window" | grep -q "IsViewable" || fail "the window is gone"

"$helper" close "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the process did not end when its window closed"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "the process ended with status $status"
echo "PASS: boot.ini written through the dialog, the error box shown, the window closed and the process ended"
