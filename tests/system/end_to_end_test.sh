#!/usr/bin/env bash
# End to end: the real program on an X server of the test's own, driven by
# real input events, started from a folder of its own as a desktop starts
# it, never from the folder it writes to (which must stay empty). It
# changes every control (an 8-bit name among them), writes a boot.ini into
# another folder through the save dialog and compares its bytes, changes a
# control and confirms the dialog's proposal, which must replace that very
# file, runs the command again into a missing folder for the error box,
# then closes the window the way a window manager's close button does and
# expects the process to end. A second run opens that file with Ctrl+O,
# shows its colors in both swatches, writes the same bytes back under the
# name it read by confirming the proposal, and once more after a change.
# Screenshots of the window go to SCREENSHOT-FOLDER.
#
# usage: end_to_end_test.sh PROGRAM X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
program=$1 helper=$2 shots=$3

# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"
need_tools Xvfb xdotool xclip xwininfo xprop import convert cmp

work=$(mktemp -d)
pid=
spare_key=
cleanup() {
  (($? == 0)) || x_record_failure end-to-end
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  [[ -n $spare_key ]] && "$helper" unbind "$spare_key" || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
start_xvfb || fail "no X server"
# "é" gets a key of its own before the program reads the keyboard map.
spare_key=$("$helper" bind eacute) || fail "cannot bind a key for é"

# The program's own folder, and the card's.
home=$work/home card=$work/card
mkdir "$home" "$card"
cd "$home"
unset QT_QPA_PLATFORM
"$program" &
pid=$!

# Nothing is ever written where the program was started.
home_untouched() {
  [[ -z $(ls -A "$home") ]] || fail "written into the program's folder: $(ls -A "$home")"
}
# Runs "Make boot.ini", types $1 (if any) over the proposed name, confirms
# it and expects "Done.".
make_boot_ini() {
  click 464 252                  # Button1, "Make boot.ini"
  save_and_confirm_done "$1"
}
# rewrite_key KEY WHAT: runs "Make boot.ini" on the name it proposes, the
# card's boot.ini, which must then start with KEY and hold the expected
# bytes after it. WHAT names the write in a failure.
rewrite_key() {
  make_boot_ini ""
  expect_key "$card/boot.ini" "$expected" "$@"
}

# X hands the program its input in the order sent: a click, then keys,
# reach it in that order without a wait between them.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The program's mapped windows besides its main window (a search for
# visible windows leaves popups out).
other_windows() {
  local id
  local ids
  ids=$(x_search --class quillon-conf) || fail "cannot list the program's windows"
  for id in $ids; do
    [[ $id -eq $window ]] && continue
    is_viewable "$id" && echo "$id"
  done
}

window=$(wait_window "Quillon conf")
[[ $(xdotool getwindowname "$window") == "Quillon conf" ]] ||
  fail "title is '$(xdotool getwindowname "$window")'"
info=$(x xwininfo -id "$window")
for want in "Absolute upper-left X:  194" "Absolute upper-left Y:  115" \
            "Width: 580" "Height: 446"; do
  grep -q "$want" <<<"$info" || fail "window geometry: no '$want' in: $info"
done
hints=$(x xprop -id "$window")
# A normal window, which task bars and Alt+Tab list.
grep -q "_NET_WM_WINDOW_TYPE_NORMAL" <<<"$hints" || fail "not a normal window"
if grep -q -E "_NET_WM_STATE_SKIP_(TASKBAR|PAGER)" <<<"$hints"; then
  fail "the window asks to be left out of task bars: $(grep _NET_WM_STATE <<<"$hints")"
fi
grep -q "program specified minimum size: 580 by 446" <<<"$hints" &&
  grep -q "program specified maximum size: 580 by 446" <<<"$hints" ||
  fail "window is resizable"
# The first paint: the form's face and the swatches' default colors.
wait_first_paint() {
  wait_pixels "$window" "the first paint" 5 5 239,239,239 \
    544 88 0,0,0 544 168 255,255,255
}
wait_first_paint
x import -window "$window" "$shots/quillon-conf-start.png"

# Replaces the text of the edit at $1,$2 with $3.
retype() {
  click "$1" "$2"
  xdotool key ctrl+a BackSpace
  [[ -n $3 ]] && xdotool type --delay 30 "$3"
  wait_caught_up "$window"       # the edit has the keys before a click
}

click 30 165                     # RadioGroup1 row 3, in its visible strip
click 100 365                    # RadioGroup2 "SMC Recovery"
retype 130 82 "Nom 1"            # Edit1..Edit4, the names
retype 130 122 "Tethra 2"
retype 130 162 "Café"
retype 130 202 "Orv"
# The middle button pastes the X selection where it is pressed (past the
# end of the text here), its line breaks made one space and the last one
# dropped.
printf 'al\r\nis\n' | xclip -selection primary
# xclip returns before its claim on the selection has reached the server:
# until it has, a click pastes the last owner's text.
primary_is() { [[ $(x xclip -o -selection primary 2>/dev/null) == "$1" ]]; }
eventually 10 primary_is $'al\r\nis' || fail "xclip never held the selection"
xdotool mousemove --window "$window" 185 202 click 2
# The paste reads the selection from xclip while it handles the click.
wait_caught_up "$window"
retype 260 82 'gp:\a.fxe'       # Edit5..Edit8, the paths
retype 260 122 'gp:\b.fxe'
retype 260 162 'gp:\gpmm\lumo2.fxe'
retype 260 202 ""
click 466 56                     # ScrollBar1's right arrow: red 1
xdotool key Right Right          # red 3
click 466 80                     # ScrollBar2's right arrow: green 1
click 466 104                    # ScrollBar3's right arrow: blue 1
xdotool key End                  # blue 31
click 359 152                    # ScrollBar4's left arrow: red 30
click 359 176                    # ScrollBar5's left arrow: green 30
click 359 200                    # ScrollBar6's left arrow: blue 30
xdotool key Home                 # blue 0
# Text color (3, 1, 31) and background (30, 30, 0) in the swatches.
wait_pixels "$window" "the swatches after the bars moved" \
  544 88 24,8,248 544 168 240,240,0
x import -window "$window" "$shots/quillon-conf-filled.png"

make_boot_ini "$card/boot.ini"

# Text color (3, 1, 31) is the word 0x187F, background (30, 30, 0) 0xF781.
expected="$work/expected"
printf 'ch\r\nNom 1\r\nTethra 2\r\nCaf\xe9\r\nOrval is\r\n' >"$expected"
printf 'gp:\\a.fxe\r\ngp:\\b.fxe\r\ngp:\\gpmm\\lumo2.fxe\r\n\r\n' >>"$expected"
printf '\x7f\x18\x81\xf7' >>"$expected"
expect_written "$card/boot.ini" "$expected"
home_untouched

# The next command opens in the card's folder on the confirmed name:
# Return alone replaces that very file. RadioGroup2 "European firmware"
# writes "e".
click 100 245
rewrite_key ce "confirming the proposal"
[[ $(ls -A "$card") == boot.ini ]] || fail "the card holds: $(ls -A "$card")"
home_untouched
click 100 365                    # back to "SMC Recovery": the file as expected
make_boot_ini ""
cmp "$expected" "$card/boot.ini" || fail "the third write differs"

# A name in a folder that does not exist (relative to the dialog's folder,
# the card's) gives the error box, captioned with the application title,
# and the window carries on.
click 464 252
answer_dialog "Save As" Return "missing/boot.ini"
error_box=$(wait_window "Quillon-conf")
wait_ready "$error_box"
x import -window "$error_box" "$shots/quillon-conf-error.png"
xdotool key Return
wait_gone "Quillon-conf"
[[ ! -e "$card/missing" && ! -e "$home/missing" ]] || fail "the failed command created a folder"
cmp "$expected" "$card/boot.ini" || fail "the failed command changed boot.ini"
is_viewable "$window" || fail "the window is gone"
home_untouched

# Closes the window as a window manager's close button does, and expects
# the process to end with status 0.
close_program() {
  "$helper" close "$window"
  wait_exit_0
}
close_program

# A fresh run starts from the defaults; Ctrl+O reads the file back into
# every control. The swatches show its colors as 8-bit channels, text
# (3, 1, 31) as 24, 8, 248 and background (30, 30, 0) as 240, 240, 0; the
# radio groups, edits and bars are seen in what "Make boot.ini" writes,
# under the name it proposes: the one read.
"$program" &
pid=$!
window=$(wait_window "Quillon conf")
wait_first_paint
# With no window manager the click gives the window the keyboard.
click 130 82                     # Edit1, where the focus starts
wait_focus "$window"
xdotool key ctrl+o
wait_ready "$(wait_window "Open")"
xdotool type --delay 30 "$card/boot.ini"
xdotool key Return
wait_gone "Open"
# Shape1 and Shape2 show the colors read once the window has repainted.
wait_pixels "$window" "the swatches after opening" \
  544 88 24,8,248 544 168 240,240,0
# Return on a name the dialog completed must not leave its popup behind.
wait_caught_up "$window"
[[ -z $(other_windows) ]] || fail "a window besides the main one stayed open"
x import -window "$window" "$shots/quillon-conf-reopened.png"

rm "$card/boot.ini"
make_boot_ini ""                 # confirms the name proposed: the one read
expect_written "$card/boot.ini" "$expected"
click 30 245                     # RadioGroup1 row 5: "e"
rewrite_key eh "confirming the proposal after Ctrl+O"
home_untouched
close_program
echo "PASS: boot.ini written into another folder through the dialog and replaced by confirming its proposal, the error box shown, the window closed and the process ended; reopened with Ctrl+O, every control came back and the proposal replaced the file read"
