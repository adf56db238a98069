# shellcheck shell=bash
# The steps that both focus tests take through the dialogs and boxes
# (focus_after_dialogs_test.sh natively, focus_after_dialogs_wine_test.sh
# under Wine), sourced after x_waits.sh. The caller sets window (the
# program's X window) and wm (the case, named in each message), and may
# change what this file sets: dx and dy (the client area's top-left corner
# in that window), select_name (the keys that select the name a file
# dialog proposes) and box_ready (the wait for a box to take the keys).
# shellcheck disable=SC2154 # window and wm are the caller's
dx=0 dy=0 select_name=(ctrl+a) box_ready=wait_ready

# The text swatch's middle shows red $red.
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

# save_with_box NAME BOX: the keyboard on Button1, a save to NAME and the
# box titled BOX that follows.
save_with_box() {
  xdotool key space
  answer_dialog "Save As" Return "$1" "${select_name[@]}"
  confirm_box "$2" "$box_ready"
}

# dialogs_up_to_open CARD NAME: from Button1, clicked, a cancelled save; a
# save to NAME (CARD as the dialogs name it) and its "Done." box; a
# cancelled open; an open of NAME, which puts back the red it was written
# with. The keyboard is back after each.
dialogs_up_to_open() {
  local card=$1 name=$2
  xdotool mousemove --window "$window" $((464 + dx)) $((252 + dy)) click 1   # Button1
  answer_dialog "Save As" Escape
  keyboard_back "a cancelled save"

  save_with_box "$name" "!"
  [[ -f $card ]] || fail "$wm: no boot.ini written"
  keyboard_back "a save and its Done box"

  xdotool key ctrl+o
  answer_dialog "Open" Escape
  keyboard_back "a cancelled open"

  xdotool key ctrl+o
  answer_dialog "Open" Return "$name" "${select_name[@]}"
  red=1
  wait_red "the file opened shows no red 1"
  keyboard_back "an open"
}

# refused_save NAME: a save to NAME, which the writer refuses, and its
# error box; the keyboard is back after it.
refused_save() {
  save_with_box "$1" "Quillon-conf"
  keyboard_back "the error box"
}
