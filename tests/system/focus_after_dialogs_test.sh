#!/usr/bin/env bash
# After every dialog and box the window takes the keyboard back, so that one
# Tab moves the focus: the real program under a real window manager
# (openbox, then metacity), each on an X server of its own, driven by keys
# from Button1 through a cancelled save, a save and its "Done." box, a
# cancelled open, an open, and a save into a missing folder with its error
# box. After each one Tab goes to ScrollBar1 and Right raises its red by
# one, which the text swatch shows; Shift+Tab goes back to Button1.
#
# usage: focus_after_dialogs_test.sh PROGRAM X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
program=$(realpath "$1") helper=$(realpath "$2") shots=$3

here=$(dirname "$0")
# shellcheck source=../../testing/x_waits.sh
source "$here/../../testing/x_waits.sh"
# shellcheck source=focus_steps.sh
source "$here/focus_steps.sh"
need_tools Xvfb openbox metacity xdotool xwininfo xprop import

work=$(mktemp -d)
wm_pid='' pid='' wm=''
cleanup() {
  (($? == 0)) || x_record_failure "focus-after-dialogs-$wm"
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM

# Starts an X server, the window manager $1 on it, and the program in
# $work; waits until the window has the keyboard.
start_desktop() {
  wm=$1
  start_xvfb || fail "no X server"
  start_wm "$wm"
  (cd "$work" && exec "$program") >"$work/log" 2>&1 &
  pid=$!
  window=$(wait_window "Quillon conf")
  wait_ready "$window"
}

run_case() {
  start_desktop "$1"
  red=0
  mkdir -p "$work/card"
  local card=$work/card/boot.ini
  dialogs_up_to_open "$card" "$card"
  refused_save "$work/missing/boot.ini"
  stop_desktop
  rm -rf "$work/card"
}

run_case openbox
run_case metacity
echo "PASS: under openbox and metacity one Tab moves the focus after a cancelled save, a save and its Done box, a cancelled open, an open and the error box"
