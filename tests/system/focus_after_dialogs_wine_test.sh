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

here=$(dirname "$0")
# shellcheck source=../../testing/x_waits.sh
source "$here/../../testing/x_waits.sh"
# shellcheck source=focus_steps.sh
source "$here/focus_steps.sh"
on_wine_display openbox xdotool xwininfo xprop import winepath
# Wine's name field takes no Ctrl+A: Shift+Home from its end selects the
# name proposed. Wine routes the keys to a box that X may not have given
# the keyboard.
select_name=(End shift+Home) box_ready=wait_caught_up

# Wine's own setting for the session: whether a window manager manages its
# windows (wine_session.sh says no).
x11_managed() {
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f >/dev/null 2>&1 ||
    fail "cannot set Wine's Managed to $1"
}

work=$(mktemp -d)
pid='' wm_pid='' wm=none
# Ends the program and the window manager (the X server is the session's).
stop_case() {
  end_processes "$pid" "$wm_pid"
  pid='' wm_pid=''
  x11_managed N
}
cleanup() {
  (($? == 0)) || x_record_failure "focus-after-dialogs-wine-$wm"
  stop_case
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"

# The client area's top-left corner in the window's X window (dx, dy):
# Wine draws its own frame inside it when no window manager does.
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

run_case() {
  wm=$1
  if [[ $wm == openbox ]]; then
    x11_managed Y
    start_wm openbox
  fi
  red=0
  mkdir -p "$work/card"
  local card win_card
  card=$work/card/boot.ini
  win_card=$(winepath -w "$card") || fail "winepath cannot name $card"
  start_program
  dialogs_up_to_open "$card" "$win_card"
  # Wine's dialog refuses a missing folder itself: the writer refuses a
  # read-only file. The dialog proposes the file opened.
  chmod a-w "$card"
  refused_save "$win_card"
  stop_case
  chmod -R u+w "$work/card"
  rm -rf "$work/card"
}

run_case none
[[ $with_wm == openbox ]] && run_case openbox
echo "PASS: under Wine${with_wm:+, also under $with_wm}, one Tab moves the focus after a cancelled save, a save and its Done box, a cancelled open, an open and the error box"
