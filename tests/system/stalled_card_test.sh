#!/usr/bin/env bash
# The real program on an X server of the test's own, beside a card that
# stalls (testing/stalling_card.py, mounted through FUSE), in a table of
# routes by which the window meets the card:
#
#   listing     Ctrl+O, the card's folder typed in the name field, no Enter:
#               the dialog lists the card, whose .ini files stall every read
#   drop        a file of the card dropped on the window, as a file manager
#               drops it (XDND, by the X test helper): its read stalls
#   open        Ctrl+O, the card's boot.ini typed and confirmed: its read
#               stalls
#   save dialog "Make boot.ini" after that open: the dialog opens on the
#               card's folder, whose .ini files stall every read
#   slow write  the proposal confirmed; each fsync takes 5 s
#   stalled     the proposal confirmed; the fsyncs stall until released
#   write
#
# In each the window answers a ping within 1 s again and again while the
# card holds it up; once the card is released the command finishes as
# usual (the file's colors shown, "Done."), and the card's old file is
# whole while the card stalls (byte for byte what it held). Every route is
# run, and the ones that failed are listed at the end. Screenshots go to
# SCREENSHOT-FOLDER.
#
# usage: stalled_card_test.sh PROGRAM X-TEST-HELPER STALLING-CARD.py SCREENSHOT-FOLDER
set -euo pipefail
program=$(realpath "$1") helper=$(realpath "$2") card_py=$(realpath "$3")
shots=$(realpath -m "$4")

# shellcheck source=../../testing/x_waits.sh
source "$(dirname "$0")/../../testing/x_waits.sh"
need_tools Xvfb xdotool xwininfo import cmp fusermount
[[ -e /dev/fuse ]] || fail "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || fail "fusepy is not installed (python3-fusepy)"

# How long the window must answer while the card stalls, and how quickly:
# within a second, or QUILLON_PING_MS. A sanitizer's build, several times
# slower, is given longer: a window blocked on a stalled card still misses
# any deadline (a stall lasts past the last ping), and the second itself is
# the plain build's to hold.
readonly HOLD_SECONDS=3 PING_MS=${QUILLON_PING_MS:-1000}

work=$(mktemp -d)
backing=$work/backing mnt=$work/card home=$work/home
pid=
card=
# rules LINE...: what the card does from now on, replaced at once.
rules() { printf '%s\n' "$@" >"$work/control.new" && mv "$work/control.new" "$work/control"; }
cleanup() {
  local status=$?
  set +e
  ((status == 0)) || x_record_failure stalled-card
  # The card lets go first: a process waiting on it cannot end before.
  rules release
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  fusermount -u -z "$mnt" 2>/dev/null
  [[ -n $card ]] && { kill "$card"; wait "$card"; } 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$shots"
mkdir "$backing" "$mnt" "$home"
rules release
# The card's boot.ini: text color (3, 1, 31), background (30, 30, 0).
printf 'ch\r\nNom 1\r\nTethra 2\r\nCaf\xe9\r\nOrval is\r\n' >"$backing/boot.ini"
printf 'gp:\\a.fxe\r\ngp:\\b.fxe\r\ngp:\\gpmm\\lumo2.fxe\r\n\r\n' >>"$backing/boot.ini"
printf '\x7f\x18\x81\xf7' >>"$backing/boot.ini"
# One to drop: red text (31, 0, 0) on green (0, 31, 0).
head -c -4 "$backing/boot.ini" >"$backing/drop.ini"
printf '\x01\xf8\xc1\x07' >>"$backing/drop.ini"
cp "$backing/drop.ini" "$work/drop.ini"
/usr/bin/python3 "$card_py" "$backing" "$mnt" "$work/control" "$work/card.log" \
  2>"$work/card.err" &
card=$!
mounted() { grep -q " $mnt " /proc/self/mountinfo; }
eventually "$x_deadline" mounted || fail "the card did not mount: $(cat "$work/card.err")"

start_xvfb || fail "no X server"
unset QT_QPA_PLATFORM
cd "$home"
"$program" &
pid=$!
window=$(wait_window "Quillon conf")
wait_pixels "$window" "the first paint" 5 5 239,239,239
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 130 82                     # Edit1: the window takes the keyboard
wait_focus "$window"

# The card's log from the row's start on.
log_mark=0
: >>"$work/card.log"
mark_log() { log_mark=$(wc -l <"$work/card.log"); }
logged() { tail -n +$((log_mark + 1)) "$work/card.log" | grep -q -x -E "$1"; }
# wait_card PATTERN WHAT: waits until the card's log has a line matching
# PATTERN since the row began.
wait_card() {
  eventually "$x_deadline" logged "$1" ||
    fail "$row: the card never logged $2; it logged: $(tail -n +$((log_mark + 1)) "$work/card.log" | sort | uniq -c | tr -s ' \n' ' ')"
}

failed_rows=()
row_failed=
# Pings the window every 0.2 s for HOLD_SECONDS, or until COMMAND... (if
# any) succeeds; each ping must be answered within PING_MS.
answers_while() {
  local end=$((SECONDS + HOLD_SECONDS)) count=0 slow=0 ms
  while (($# == 0)) || ! "$@"; do
    ((count++)) || true
    if ! ms=$("$helper" ping "$window" "$PING_MS" 2>/dev/null); then
      ((slow++)) || true
    fi
    (($# == 0 && SECONDS >= end)) && break
    (($# > 0 && SECONDS >= end + 60)) && fail "$row: the command did not end within $((HOLD_SECONDS + 60)) s"
    sleep 0.2
  done
  if ((slow > 0)); then
    echo "FAIL: $row: $slow of $count pings were not answered within $PING_MS ms while the card held the window's work" >&2
    row_failed=1
  else
    echo "ok: $row: $count pings answered within $PING_MS ms (the last in ${ms} ms)"
  fi
}
begin_row() { row=$1 row_failed=; mark_log; cp "$backing/boot.ini" "$work/old"; }
end_row() {
  x import -window root "$shots/stalled-card-${row// /-}.png"
  [[ -z $row_failed ]] || failed_rows+=("$row")
}
old_file_whole() {
  cmp -s "$work/old" "$backing/boot.ini" ||
    fail "$row: the card's boot.ini changed while the card stalled: $(od -An -c "$backing/boot.ini" | head -2 | tr -s ' ')"
}
# Confirms the "Done." box. (With no window manager the keyboard stays
# where X put it: the rows that follow begin with a click.)
confirm_done() { confirm_box "!"; }

# listing: the dialog lists the card while its .ini files stall every read.
begin_row listing
rules "stall read,open *.ini"
xdotool key ctrl+o
dialog=$(wait_window "Open")
wait_ready "$dialog"
xdotool type --delay 30 "$mnt/"
wait_card "called readdir /" "a listing of its folder"
answers_while
rules release
# Closed as a window manager's close button does: an Escape would go to
# the completer's popup, if one is open.
"$helper" close "$dialog"
wait_gone "Open"
click 130 82                     # with no window manager, the keyboard back
wait_focus "$window"
old_file_whole
end_row

# drop: the read of the dropped file stalls. The drag ends when the window
# says it is done with the drop, which may wait for the read.
begin_row drop
rules "stall read drop.ini"
"$helper" drop "$window" 540 420 "$mnt/drop.ini" $(((x_deadline + HOLD_SECONDS) * 1000)) &
drag=$!
wait_card "stalled read /drop.ini" "a stalled read of drop.ini"
answers_while
rules release
wait "$drag" || fail "$row: the drop did not end (status $?)"
wait_pixels "$window" "$row: the swatches after the release" \
  544 88 248,0,0 544 168 0,248,0
cmp -s "$work/drop.ini" "$backing/drop.ini" || fail "$row: the dropped file changed"
end_row

# open: the read of the card's boot.ini stalls.
begin_row open
click 130 82                     # a drop leaves the keyboard where it was
wait_focus "$window"
rules "stall read boot.ini"
xdotool key ctrl+o
wait_ready "$(wait_window "Open")"
xdotool type --delay 30 "$mnt/boot.ini"
xdotool key Return
wait_card "stalled read /boot.ini" "a stalled read of boot.ini"
answers_while
old_file_whole
rules release
wait_gone "Open"
wait_pixels "$window" "$row: the swatches after the release" \
  544 88 24,8,248 544 168 240,240,0
end_row

# save dialog: it opens on the card's folder, whose .ini files stall every
# read. The command then writes the proposal, the file read.
begin_row "save dialog"
click 30 245                     # RadioGroup1 row 5: the file starts "eh"
rules "stall read,open *.ini"
click 464 252                    # "Make boot.ini"
# The dialog may list the card before it shows.
wait_card "called readdir /" "a listing of its folder"
answers_while
rules release
answer_dialog "Save As" Return
confirm_done
[[ $(head -c 2 "$backing/boot.ini") == eh ]] ||
  fail "$row: the command wrote: $(head -c 4 "$backing/boot.ini" | od -An -c)"
end_row

# Runs "Make boot.ini" and confirms the proposal: the card's boot.ini.
write_proposal() {
  click 464 252
  answer_dialog "Save As" Return
}

# slow write: each fsync takes 5 s; the window answers until "Done.".
begin_row "slow write"
click 30 165                     # RadioGroup1 row 3: "ch"
rules "slow fsync 5"
write_proposal
wait_card "slowed fsync .*" "a slowed fsync"
old_file_whole
done_shown() { first_viewable --onlyvisible --name '^!$' >/dev/null; }
answers_while done_shown
confirm_done
rules release
cmp -s <(printf 'ch') <(head -c 2 "$backing/boot.ini") ||
  fail "$row: the command wrote: $(head -c 4 "$backing/boot.ini" | od -An -c)"
end_row

# stalled write: the fsyncs wait for the release.
begin_row "stalled write"
click 30 245                     # RadioGroup1 row 5: "eh"
rules "stall fsync"
write_proposal
wait_card "stalled fsync .*" "a stalled fsync"
answers_while
old_file_whole
rules release
confirm_done
[[ $(head -c 2 "$backing/boot.ini") == eh ]] ||
  fail "$row: the command wrote: $(head -c 4 "$backing/boot.ini" | od -An -c)"
end_row

if ((${#failed_rows[@]} > 0)); then
  fail "the window stopped answering while the card stalled in: ${failed_rows[*]}"
fi
echo "PASS: the window answered within $PING_MS ms through every stall (listing, drop, open, save dialog, slow and stalled writes), each command finished once the card let go, and the old file stayed whole"
