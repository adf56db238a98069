#!/usr/bin/env bash
# End to end on Windows: quillon-conf.exe under Wine in a real X server,
# driven by real input events. Without a window manager Wine draws the
# window's frame itself, inside the X window: the thin frame of a window
# of fixed size (3-pixel borders) and a 19-pixel caption with the icon and
# the minimize and close buttons around the 580 x 446 client area. The test sets rows, an 8-bit
# name and two colors, writes a boot.ini through the system's save dialog
# (Wine's) into a card folder, compares its bytes, makes the file
# read-only for the error box, writes again once it is writable by
# confirming the dialog's proposal, which must replace that very file, then
# closes the window with the close button of its caption and expects the
# process to end with status 0. A second run opens the card's file with
# Ctrl+O, changes a control and confirms the proposal again. The program
# runs as Explorer starts it: a copy in a folder of its own (a Downloads
# folder, say), started from there, where nothing may be written.
# Message boxes are read as Windows users can: Ctrl+C copies a box's
# caption and text to the clipboard. Screenshots go to SCREENSHOT-FOLDER.
#
# usage: end_to_end_wine_test.sh WINE PROGRAM.exe X-TEST-HELPER SCREENSHOT-FOLDER
set -euo pipefail
wine=$1 program=$2 helper=$3 shots=$4

# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"
on_wine_display xdotool xwininfo xclip import cmp winepath

readonly BORDER=3 CAPTION=19
work=$(mktemp -d)
pid=
spare_key=
cleanup() {
  # A failure leaves the screen as it was, for the reader of the log.
  (($? == 0)) || x_record_failure windows
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  [[ -n $spare_key ]] && "$helper" unbind "$spare_key" || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
# "é" gets a key of its own before Wine reads the keyboard map.
spare_key=$("$helper" bind eacute) || fail "cannot bind a key for é"

downloads=$work/downloads card=$work/card
mkdir "$downloads" "$card"
cp "$program" "$downloads/"
exe=$downloads/$(basename "$program")
win_card=$(winepath -w "$card") || fail "winepath cannot name $card"
# A child of this shell, whose status the failure report reads.
start_program() {
  cd "$downloads"
  "$wine" "$exe" &
  pid=$!
  cd "$OLDPWD"
}
# Nothing but the program itself in its folder.
downloads_untouched() {
  [[ $(ls -A "$downloads") == "$(basename "$exe")" ]] ||
    fail "written into the program's folder: $(ls -A "$downloads")"
}
start_program

# Waits for the system's file dialog: a new visible window titled as
# Windows titles them, and of a dialog's size (Qt's own widget behind the
# native dialog carries the same title in a small window of its own).
new_file_dialog() {
  local ids id width
  ids=$(x_search --onlyvisible --name '^(Save As|Open)$') || return 1
  for id in $ids; do
    grep -qx "$id" <<<"$1" && continue
    width=$(x xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: //p')
    is_viewable "$id" && ((${width:-0} >= 300)) && echo "$id" && return 0
  done
  return 1
}
# Waits for a new file dialog besides those in $1, opened by $2.
wait_dialog() {
  eventually "$x_deadline" new_file_dialog "$1" || fail "no file dialog within $x_deadline s of $2"
}
visible_file_dialogs() {
  x_search --onlyvisible --name '^(Save As|Open)$' || fail "cannot list the file dialogs"
}
# Clicks at client coordinates: the X window holds the frame as well. X
# hands the program its input in the order sent: no wait between a click
# and the keys after it.
click() {
  xdotool mousemove --window "$window" $(($1 + BORDER)) $(($2 + BORDER + CAPTION)) click 1
}
# The caption and text of the message box that has the keyboard, as its
# Ctrl+C gives them, one per line. Wine's clipboard manager (in
# explorer.exe) hands each copy to X from a new window of its own: the text
# is the box's once a window other than the one before owns the clipboard.
# Nothing of X takes the clipboard meanwhile: the manager takes in what an
# X owner offers when it gets to it, and taken in after the box's copy
# (xclip's claim lands after its command has returned) it replaced that
# copy, which Wine then never handed over.
clipboard_owner() {
  x "$helper" owner CLIPBOARD || fail "cannot read the clipboard's owner"
}
box_text() {
  local before
  before=$(clipboard_owner)
  xdotool key ctrl+c
  copied() {
    local owner text
    owner=$(clipboard_owner)
    [[ $owner != 0x0 && $owner != "$before" ]] || return 1
    text=$(x xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | grep -v '^---' | sed 's/ *$//')
    [[ -n $text ]] && echo "$text"
  }
  eventually "$x_deadline" copied ||
    fail "the message box copied nothing (the clipboard's owner: $before before Ctrl+C, $(clipboard_owner) now)"
}
# Waits until window $1 takes the keys: Wine routes every key to the window
# it made active (which draws its caption in the active color, 50,150,250),
# wherever X has put its focus among Wine's windows; with no window manager
# it leaves the X focus behind at times (on the main window while a message
# box is active). Then waits until the window has handled every event up to
# then.
wait_takes_keys() {
  wait_pixels "$1" "window $1 active (its caption)" $((BORDER + 1)) $((BORDER + 1)) 50,150,250
  wait_caught_up "$1"
}
# Waits for the message box titled $1 to take the keyboard; prints its id.
wait_box() {
  local box
  box=$(wait_window "$1")
  wait_takes_keys "$box"
  echo "$box"
}
# Confirms the box that has the keyboard and waits until the main window
# has it back.
dismiss_box() {
  xdotool key Return
  wait_gone "$1"
  wait_takes_keys "$window"
}
# Opens a file dialog with the keys or click "$@", types $name (if any)
# in it and confirms it.
through_dialog() {
  local before dialog
  before=$(visible_file_dialogs)
  "$@"
  dialog=$(wait_dialog "$before" "$*")
  wait_takes_keys "$dialog"      # its name field takes the keys
  if [[ -n $name ]]; then
    xdotool key ctrl+a
    xdotool type --delay 20 "$name"
  fi
  xdotool key Return
  wait_unmapped "$dialog"
}
# Runs "Make boot.ini", types $1 (if any) in the dialog and confirms it.
make_boot_ini() { name=$1 through_dialog click 464 252; }
# Confirms the "Done." box.
expect_done() {
  wait_box "!" >/dev/null
  local seen
  seen=$(box_text)
  [[ $seen == $'!\nDone.\nOK' ]] || fail "the done box shows: $seen"
  dismiss_box "!"
}
# Closes the window with the close button at the right end of its caption
# and expects the process to end with status 0.
close_program() {
  xdotool mousemove --window "$window" $((580 + BORDER - 8)) $((BORDER + CAPTION / 2)) click 1
  wait_exit_0
}
# rewrite_key KEY WHAT: runs "Make boot.ini" on the name it proposes, the
# card's boot.ini, expects "Done.", and the file must then start with KEY
# and hold the expected bytes after it. WHAT names the write in a failure.
rewrite_key() {
  make_boot_ini ""
  expect_done
  expect_key "$card/boot.ini" "$expected" "$@"
}

# The window's X window, once it stands at its size: Wine can replace the
# first one it maps as the window's style settles.
sized() {
  window=$(first_viewable --onlyvisible --name '^Quillon conf$') &&
    info=$(x xwininfo -id "$window") &&
    grep -q "Width: $((580 + 2 * BORDER))" <<<"$info" &&
    grep -q "Height: $((446 + 2 * BORDER + CAPTION))" <<<"$info"
}
eventually "$x_deadline" sized ||
  fail "window size (client 580 x 446 in Wine's frame, $BORDER-pixel borders, $CAPTION-pixel caption): $info"
wait_takes_keys "$window"
# The first paint, in the client area: the form's face and the swatches'
# default colors.
wait_first_paint() {
  wait_pixels "$window" "the first paint" $((5 + BORDER)) $((5 + BORDER + CAPTION)) 245,245,245 \
    $((544 + BORDER)) $((88 + BORDER + CAPTION)) 0,0,0 \
    $((544 + BORDER)) $((168 + BORDER + CAPTION)) 255,255,255
}
wait_first_paint
x import -window "$window" "$shots/quillon-conf-windows-start.png"
# The program draws nothing with OpenGL: its start probes no GPU, which
# under Wine maps OpenGL's Unix side (Mesa, LLVM, Vulkan) into the process.
unix_gl=$(grep -E 'libGL|libEGL|_dri\.so|libgallium|libLLVM|libvulkan' "/proc/$pid/maps" |
            awk '{ print $6 }' | sort -u || true)
[[ -z $unix_gl ]] || fail "the start probed the GPU: ${unix_gl//$'\n'/ } mapped"

# A fixed frame: dragging the bottom-right corner leaves the size alone.
corner_x=$((580 + 2 * BORDER - 2)) corner_y=$((446 + 2 * BORDER + CAPTION - 2))
xdotool mousemove --window "$window" "$corner_x" "$corner_y" mousedown 1 \
        mousemove --window "$window" $((corner_x + 60)) $((corner_y + 40)) mouseup 1
wait_caught_up "$window"         # the drag is over
x xwininfo -id "$window" | grep -q "Width: $((580 + 2 * BORDER))" &&
  x xwininfo -id "$window" | grep -q "Height: $((446 + 2 * BORDER + CAPTION))" ||
  fail "the frame resized: $(x xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ')"

click 30 165                     # RadioGroup1 row 3, in its visible strip
click 100 365                    # RadioGroup2 "SMC Recovery"
click 130 162                    # Edit3
xdotool key ctrl+a
xdotool type --delay 30 "Café"
wait_caught_up "$window"         # the edit has the keys before a click
click 466 104                    # ScrollBar3's right arrow: blue 1
xdotool key End                  # blue 31
click 359 176                    # ScrollBar5's left arrow: green 30
wait_caught_up "$window"
x import -window "$window" "$shots/quillon-conf-windows-filled.png"

# A name without extension: the dialog completes it from the filter's
# "boot.ini" pattern and the default extension.
make_boot_ini "$win_card\\boot"
expect_done

expected="$work/expected"
printf 'ch\r\nFennick 1.5b\r\nTethra\r\nCaf\xe9\r\nOrvalis\r\n' >"$expected"
printf 'gp:\\gpmm\\fennick.fxe\r\ngp:\\gpmm\\tethra.fxe\r\n' >>"$expected"
printf 'gp:\\gpmm\\lumo.fxe\r\ngp:\\gpmm\\orvalis.fxe\r\n' >>"$expected"
printf '\x3f\x00\xbf\xff' >>"$expected"
expect_written "$card/boot.ini" "$expected"
downloads_untouched

# The dialog refuses a folder that does not exist by itself; a read-only
# boot.ini it lets through, and the writer refuses it. The second command
# opens in the card's folder on the confirmed name, so Return alone
# confirms it.
chmod a-w "$card/boot.ini"
make_boot_ini ""
error_box=$(wait_box "Quillon-conf")
wait_caught_up "$error_box"
x import -window "$error_box" "$shots/quillon-conf-windows-error.png"
seen=$(box_text)
[[ $seen == $'Quillon-conf\nAccès au fichier refusé.\nOK' ]] || fail "the error box shows: $seen"
dismiss_box "Quillon-conf"
cmp "$expected" "$card/boot.ini" || fail "the failed command changed boot.ini"
downloads_untouched

# The window carries on: once the file is writable the same command works,
# and replaces that very file.
chmod u+w "$card/boot.ini"
click 30 245                     # RadioGroup1 row 5: "e"
rewrite_key eh "the command after the failure"
[[ $(ls -A "$card") == boot.ini ]] || fail "the card holds: $(ls -A "$card")"
downloads_untouched
close_program

# A fresh run opens the card's file with Ctrl+O; confirming the proposal
# after a change replaces the file read.
start_program
eventually "$x_deadline" sized || fail "no window of its size on the second run: $info"
wait_takes_keys "$window"
click 130 82                     # Edit1, where the focus starts
name="$win_card\\boot.ini" through_dialog xdotool key ctrl+o
wait_takes_keys "$window"
# The file is read off the window's thread: a click before its values are
# shown would be undone by them. The swatches show its colors, text
# (0, 0, 31) and background (31, 30, 31), once they are.
wait_pixels "$window" "the swatches after opening" \
  $((544 + BORDER)) $((88 + BORDER + CAPTION)) 0,0,248 \
  $((544 + BORDER)) $((168 + BORDER + CAPTION)) 248,240,248
click 30 165                     # RadioGroup1 row 3: "c"
rewrite_key ch "confirming the proposal after Ctrl+O"
downloads_untouched

close_program

# The program keeps nothing between runs, and Qt's file dialog nothing for
# it: no QtProject key in the registry (Qt made one only to read it).
if settings=$("$wine" reg query 'HKCU\Software\QtProject' /s 2>/dev/null); then
  fail "settings kept in the registry: $settings"
fi
echo "PASS: boot.ini written into a card folder through Wine's save dialog and replaced by confirming its proposal, also after Ctrl+O; the error box shown, nothing written beside the program or in the registry, the window closed and the process ended"
