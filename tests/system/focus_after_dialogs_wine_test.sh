#!/usr/bin/env bash
# After every dialog and box the Windows program takes the keyboard back, so
# that one Tab moves the focus: quillon-conf.exe under Wine on the Wine
# session's X server as Wine runs there, without a window manager (Wine
# manages its windows itself). Keys from Button1 go through a cancelled
# save, a save and its "Done." box, a cancelled open, an open, and a save
# over a read-only file with its error box, all through the system's
# dialogs (Wine's). After each one Tab goes to ScrollBar1 and Right raises
# its red by one, which the text swatch shows; Shift+Tab goes back to
# Button1.
#
# With "openbox" after the arguments the same runs under openbox, which
# then manages Wine's windows. Wine 8.0 fails it: after one of its file
# dialogs closes (which one varies from run to run) the X focus is on nothing
# and _NET_ACTIVE_WINDOW still names the closed dialog, while Windows' side
# counts the window as active, enabled and focused; no call of a Windows
# program was found that makes Wine ask for the focus again
# (SetForegroundWindow, SetActiveWindow, BringWindowToTop, SetWindowPos,
# the foreground through another window and back).
#
# usage: focus_after_dialogs_wine_test.sh WINE PROGRAM.exe X-TEST-HELPER SCREENSHOT-FOLDER [openbox]
set -euo pipefail
wine=$1 program=$2 helper=$3 shots=$4 with_wm=${5:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
# Wine takes longer to show a window than a native program.
x_deadline=60
# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"

# Fails rather than skips: CI must not pass without this test having run.
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY (scripts/test-windows.sh starts Xvfb for this test)"
for tool in openbox xdotool xwininfo xprop import winepath; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Wine's own setting for the session: whether a window manager manages its
# windows (wine_session.sh says no).
x11_managed() {
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f >/dev/null 2>&1 ||
    fail "cannot set Wine's Managed to $1"
}

work=$(mktemp -d)
pid='' wm_pid='' wm=none
stop_program() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  [[ -n $pid ]] && wait "$pid" 2>/dev/null || true
  pid=''
}
stop_wm() {
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n $wm_pid ]] && wait "$wm_pid" 2>/dev/null || true
  wm_pid=''
}
cleanup() {
  (($? == 0)) || x_record_failure "focus-after-dialogs-wine-$wm"
  stop_program
  stop_wm
  x11_managed N
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"

# The client area's top-left corner in the window's X window: Wine draws
# its own frame inside it when no window manager does.
dx=0 dy=0
start_program() {
  (cd "$work" && exec "$wine" "$program") &
  pid=$!
  local info
  sized() {
    window=$(first_viewable --onlyvisible --name '^Quillon conf$') &&
      info=$(x xwininfo -id "$window") || return 1
    if grep -q "Width: 580$" <<<"$info" && grep -q "Height: 446$" <<<"$info"; then
      dx=0 dy=0
    elif grep -q "Width: 586$" <<<"$info" && grep -q "Height: 471$" <<<"$info"; then
      dx=3 dy=22                   # 3-pixel borders, a 19-pixel caption
    else
      return 1
    fi
  }
  eventually "$x_deadline" sized || fail "$wm: no window of the form's size: ${info:-none}"
  # Not its keyboard: under openbox Wine does not always give a window
  # that has just started the keyboard. The first step clicks it.
  wait_caught_up "$window"
  wait_red "the first paint"
}

red=0
wait_red() {
  wait_pixels "$window" "$wm: $1" $((544 + dx)) $((88 + dy)) "$((red * 8)),0,0"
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

# Answers the file dialog titled $1 that has just opened: types $2 over its
# name (nothing: cancels it with Escape). Wine's name field takes no
# Ctrl+A: Shift+Home from its end selects the name proposed.
answer_dialog() {
  local dialog
  dialog=$(wait_window "$1")
  wait_ready "$dialog"
  if [[ -n $2 ]]; then
    xdotool key End shift+Home
    xdotool type --delay 20 "$2"
    xdotool key Return
  else
    xdotool key Escape
  fi
  wait_unmapped "$dialog"
}

confirm_box() {
  local box
  box=$(wait_window "$1")
  wait_caught_up "$box"
  xdotool key Return
  wait_unmapped "$box"
}

run_case() {
  wm=$1
  if [[ $wm == openbox ]]; then
    x11_managed Y
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # Its theme is the last thing it sets up.
    wm_running() { x xprop -root _OB_THEME 2>/dev/null | grep -q '='; }
    eventually "$x_deadline" wm_running || fail "openbox did not start: $(cat "$work/wm.log")"
  fi
  red=0
  mkdir -p "$work/card"
  local card win_card
  card=$work/card/boot.ini
  win_card=$(winepath -w "$card") || fail "winepath cannot name $card"
  start_program

  xdotool mousemove --window "$window" $((464 + dx)) $((252 + dy)) click 1   # Button1
  answer_dialog "Save As" ""
  keyboard_back "a cancelled save"

  xdotool key space
  answer_dialog "Save As" "$win_card"
  confirm_box "!"
  [[ -f $card ]] || fail "$wm: no boot.ini written"
  keyboard_back "a save and its Done box"

  xdotool key ctrl+o
  answer_dialog "Open" ""
  keyboard_back "a cancelled open"

  # The file read puts back the red it was written with.
  xdotool key ctrl+o
  answer_dialog "Open" "$win_card"
  red=1
  wait_red "the file opened shows no red 1"
  keyboard_back "an open"

  # Wine's dialog refuses a missing folder itself: the writer refuses a
  # read-only file. The dialog proposes the file opened.
  chmod a-w "$card"
  xdotool key space
  answer_dialog "Save As" "$win_card"
  confirm_box "Quillon-conf"
  keyboard_back "the error box"

  stop_program
  stop_wm
  x11_managed N
  chmod -R u+w "$work/card"
  rm -rf "$work/card"
}

run_case none
[[ $with_wm == openbox ]] && run_case openbox
echo "PASS: under Wine${with_wm:+, also under $with_wm}, one Tab moves the focus after a cancelled save, a save and its Done box, a cancelled open, an open and the error box"
