#!/usr/bin/env bash
# The real program under a real window manager (openbox), each case on an
# X server of its own that this test starts and stops (the other tests'
# display has no window manager, and must keep none):
#
# - placement: at scale 1 and 1.5 on a 1280 x 1024 screen the frame's
#   top-left corner is at (194, 115) logical pixels; at scale 2 the window
#   would run off the screen, so it moves the least that makes it fit (its
#   frame touches the right and bottom edges of the work area); on an
#   800 x 600 screen at scale 1.5, smaller than the window, it sits at the
#   work area's top-left corner.
# - the refusal hint: a character that boot.ini cannot hold, typed in
#   Edit1, brings up the hint over Edit2; a real click on the hint where it
#   covers Edit2 puts the focus there, as the next typed key shows in the
#   written file.
#
# Screenshots of each case go to SCREENSHOT-FOLDER.
#
# usage: window_manager_test.sh PROGRAM X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
program=$(realpath "$1") helper=$(realpath "$2") shots=$(realpath -m "$3")

# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"
need_tools Xvfb openbox metacity xdotool xwininfo xprop xmessage import cmp

work=$(mktemp -d)
wm_pid='' pid=''
# The case that failed names its record of the screen.
case_name=start
trap '(($? == 0)) || x_record_failure "window-manager-$case_name"; stop_desktop; rm -rf "$work"' EXIT
mkdir -p "$shots"
unset QT_QPA_PLATFORM
# The program starts in $work, and writes there.
cd "$work"

# Starts a private X server of the size $1 and the window manager $2
# (openbox) on it.
start_desktop() {
  start_xvfb "$1" || fail "no X server"
  start_wm "${2:-openbox}"
}

# Starts the program at scale $1 in $work and waits for its framed window.
# It is a child of this shell, whose status the failure report reads, and
# its output goes to the test's.
start_program() {
  QT_SCALE_FACTOR=$1 "$program" &
  pid=$!
  window=$(wait_window "Quillon conf")
  framed() { x xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
  eventually "$x_deadline" framed || fail "openbox put no frame around the window"
}

# The window's frame as "x y width height" in screen pixels.
frame_of() {
  local info x y w h l r t b
  info=$(x xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  read -r l r t b < <(x xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The work area as "x y width height".
work_area() {
  x xprop -root _NET_WORKAREA | sed 's/.*= *//; s/,//g' | cut -d' ' -f1-4
}

# The one tolerance of every geometry check: a pixel, for the rounding of a
# fractional scale.
readonly TOLERANCE=1
near() { (( $1 - $2 <= TOLERANCE && $2 - $1 <= TOLERANCE )); }
# $1 <= $2, within the tolerance.
at_most() { (( $1 <= $2 + TOLERANCE )); }

# Case: SCREEN SCALE EXPECTED, where EXPECTED is "at X Y" (the frame's
# top-left corner in screen pixels), "bottom-right" or "top-left" (the
# corner of the work area the frame must touch).
placement_case() {
  local screen=$1 scale=$2 expected=$3 want_x=${4:-} want_y=${5:-}
  start_desktop "$screen"
  start_program "$scale"
  local ax ay aw ah fx fy fw fh
  read -r ax ay aw ah < <(work_area)
  # Placed as wanted: the frame has come to rest where the case says.
  placed() {
    read -r fx fy fw fh < <(frame_of "$window") || return 1
    case $expected in
      at) near "$fx" "$want_x" && near "$fy" "$want_y" ;;
      bottom-right) near $((fx + fw)) $((ax + aw)) && near $((fy + fh)) $((ay + ah)) ;;
      top-left) near "$fx" "$ax" && near "$fy" "$ay" ;;
    esac
  }
  local shot=$shots/placement-${screen}-scale-${scale}.png
  case_name=placement-${screen}-scale-${scale}
  if ! eventually "$x_deadline" placed; then
    fail "$screen at scale $scale: frame at $fx,$fy size ${fw}x$fh in work area $ax,$ay ${aw}x$ah; wanted $expected $want_x $want_y"
  fi
  if [[ $expected != top-left ]]; then
    at_most "$ax" "$fx" && at_most "$ay" "$fy" &&
      at_most $((fx + fw)) $((ax + aw)) && at_most $((fy + fh)) $((ay + ah)) ||
      fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh leaves the work area"
  fi
  x import -window root "$shot"
  echo "ok: $screen at scale $scale: frame at $fx,$fy, ${fw}x$fh"
}

placement_case 1280x1024 1 at 194 115
stop_desktop
placement_case 1280x1024 1.5 at 291 172
stop_desktop
placement_case 1280x1024 2 bottom-right
stop_desktop
placement_case 800x600 1.5 top-left
stop_desktop

# The window is one that window managers list and switch to: its type is
# a normal window's (the first that Qt lists; a tool window lists UTILITY
# first, which metacity leaves out of task bars and Alt+Tab), without a
# state that hides it from task bars, in the client list, and Alt+Tab from
# another window comes back to it: under openbox and under metacity.
switch_case() {
  case_name=switch-$1
  start_desktop 1280x1024 "$1"
  start_program 1
  local state type
  state=$(x xprop -id "$window" _NET_WM_STATE _NET_WM_WINDOW_TYPE)
  if grep -q -E "SKIP_(TASKBAR|PAGER)" <<<"$state"; then
    fail "$1: the window is left out of task bars: $state"
  fi
  type=$(sed -n 's/^_NET_WM_WINDOW_TYPE(ATOM) = \([A-Z_]*\).*/\1/p' <<<"$state")
  [[ $type == _NET_WM_WINDOW_TYPE_NORMAL ]] || fail "$1: the window's type is $type"
  listed() { x xprop -root _NET_CLIENT_LIST | grep -q -i "$(printf '0x%x' "$window")"; }
  eventually "$x_deadline" listed ||
    fail "$1 does not list the window: $(x xprop -root _NET_CLIENT_LIST)"
  active_is() {
    [[ $(x xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# *//; s/,.*//') == "$(printf '0x%x' "$1")" ]]
  }
  xmessage -name other -title other "another program" &
  local other_pid=$! other
  other=$(wait_window other)
  x xdotool windowactivate "$other" 2>/dev/null || true
  eventually "$x_deadline" active_is "$other" || fail "$1: the other window never became active"
  # Alt+Tab as a hand presses it: Alt held, Tab tapped, and Alt let go
  # once the window manager has taken the keyboard to switch. Tab is not
  # held while the test waits: held past the X server's autorepeat delay
  # (660 ms, soon reached on a loaded machine) it repeats, and each repeat
  # moves the switch one window on, here back to the other window.
  xdotool keydown alt key Tab
  switching() { x "$helper" grabbed; }
  if ! eventually "$x_deadline" switching; then
    xdotool keyup alt
    fail "$1: Alt+Tab did not start switching windows"
  fi
  xdotool keyup alt
  eventually "$x_deadline" active_is "$window" ||
    fail "$1: Alt+Tab from another window did not come back: $(x xprop -root _NET_ACTIVE_WINDOW)"
  kill "$other_pid" 2>/dev/null || true
  echo "ok: $1 lists the window, for task bars too, and Alt+Tab comes back to it"
  stop_desktop
}
switch_case openbox
switch_case metacity

# The hint takes no click. "Ā" gets a key of its own before the program
# reads the keyboard map.
case_name=hint
start_desktop 1280x1024
"$helper" bind Amacron >/dev/null || fail "cannot bind a key for Ā"
start_program 1
# Client coordinates of the window.
info=$(x xwininfo -id "$window")
cx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
cy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
# A point of Edit2 (at 72,112, 121 x 21 in the window) that the hint,
# placed as a tooltip below Edit1, covers.
px=$((cx + 185)) py=$((cy + 124))
# Before: Edit2's white field there, once painted (read off the screen,
# where the hint's own window covers it).
wait_pixels root "Edit2 painted" "$px" "$py" 255,255,255
xdotool mousemove $((cx + 190)) $((cy + 82)) click 1   # the end of Edit1
wait_focus "$window"
xdotool key Amacron
covered() { [[ $(pixel_of root "$px" "$py") != 255,255,255 ]]; }
eventually "$x_deadline" covered || fail "no hint over Edit2 after a refused character"
x import -window root "$shots/refusal-hint.png"
xdotool mousemove "$px" "$py" click 1
xdotool type --delay 30 "Z"
wait_caught_up "$window"         # Edit2 has the key before the click
xdotool mousemove $((cx + 464)) $((cy + 252)) click 1   # "Make boot.ini"
save_and_confirm_done "boot.ini"
[[ -f $work/boot.ini ]] || fail "no boot.ini written"
names=$(sed -n '2,3p' "$work/boot.ini" | tr -d '\r' | tr '\n' '|')
[[ $names == "Fennick 1.5b|TethraZ|" ]] ||
  fail "the click on the hint did not reach Edit2: names are '$names'"
echo "ok: a click on the hint went to Edit2"
echo "PASS: placement at 4 scales and screens, in the window manager's list and Alt+Tab, and the hint lets clicks through"
