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

fail() { echo "FAIL: $*" >&2; exit 1; }
testing=$(dirname "$0")/../../testing
# shellcheck source=../../testing/x_waits.sh
source "$testing/x_waits.sh"
# shellcheck source=../../testing/xvfb.sh
source "$testing/xvfb.sh"

for tool in Xvfb openbox metacity xdotool xwininfo xprop import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
wm_pid='' pid='' wm=''
stop_all() {
  local p
  for p in "$pid" "$wm_pid"; do
    [[ -n $p ]] && kill "$p" 2>/dev/null || true
  done
  for p in "$pid" "$wm_pid"; do
    [[ -n $p ]] && wait "$p" 2>/dev/null || true
  done
  pid='' wm_pid=''
  stop_xvfb
}
cleanup() {
  (($? == 0)) || x_record_failure "focus-after-dialogs-$wm"
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM

# Starts an X server, the window manager $1 on it, and the program in
# $work; waits until the window has the keyboard.
start_desktop() {
  wm=$1
  start_xvfb || fail "no X server"
  case $wm in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    metacity) metacity --sm-disable --no-composite >"$work/wm.log" 2>&1 & ;;
  esac
  wm_pid=$!
  wm_running() { x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#'; }
  eventually "$x_deadline" wm_running || fail "$wm did not start: $(cat "$work/wm.log")"
  (cd "$work" && exec "$program") >"$work/log" 2>&1 &
  pid=$!
  window=$(wait_window "Quillon conf")
  wait_ready "$window"
}

# The text swatch's middle, in client pixels, shows red $red.
red=0
wait_red() {
  wait_pixels "$window" "$wm: $1" 544 88 "$((red * 8)),0,0"
}

# Once $1 has closed: the window has the keyboard back, one Tab reaches
# ScrollBar1, and Shift+Tab returns to Button1.
keyboard_back() {
  wait_ready "$window"
  xdotool key Tab Right
  red=$((red + 1))
  wait_red "Tab and Right after $1 did not reach ScrollBar1"
  xdotool key shift+Tab
  echo "ok: $wm: one Tab moves the focus after $1"
}

# Answers the dialog titled $1 that has just opened: types $2 over its
# name (nothing: cancels it with Escape).
answer_dialog() {
  local dialog
  dialog=$(wait_window "$1")
  wait_ready "$dialog"
  if [[ -n $2 ]]; then
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
  else
    xdotool key Escape
  fi
  wait_gone "$1"
}

# Confirms the box titled $1 that the command shows.
confirm_box() {
  local box
  box=$(wait_window "$1")
  wait_ready "$box"
  xdotool key Return
  wait_gone "$1"
}

run_case() {
  start_desktop "$1"
  red=0
  mkdir -p "$work/card"
  local card=$work/card/boot.ini

  xdotool mousemove --window "$window" 464 252 click 1   # Button1
  answer_dialog "Save As" ""
  keyboard_back "a cancelled save"

  xdotool key space
  answer_dialog "Save As" "$card"
  confirm_box "!"
  [[ -f $card ]] || fail "$wm: no boot.ini written"
  keyboard_back "a save and its Done box"

  xdotool key ctrl+o
  answer_dialog "Open" ""
  keyboard_back "a cancelled open"

  # The file read puts back the red it was written with.
  xdotool key ctrl+o
  answer_dialog "Open" "$card"
  red=1
  wait_red "the file opened shows no red 1"
  keyboard_back "an open"

  xdotool key space
  answer_dialog "Save As" "$work/missing/boot.ini"
  confirm_box "Quillon-conf"
  keyboard_back "the error box"

  stop_all
  rm -rf "$work/card"
}

run_case openbox
run_case metacity
echo "PASS: under openbox and metacity one Tab moves the focus after a cancelled save, a save and its Done box, a cancelled open, an open and the error box"
