# shellcheck shell=bash
# Waits on an X display for the scripts that drive the real program, and
# the steps they share around them: the failure record, a dialog answered,
# a box confirmed, the file written checked, a window manager started, the
# processes ended (sourced; it sources xvfb.sh; the caller defines helper,
# the X test helper, and pid, the program's process once started). Windows
# come and go under a query: xdotool and xwininfo die on BadWindow when a
# window vanishes while they walk the tree. That is no failure: every wait
# asks again until its deadline, and only the deadline fails. No wait
# sleeps for a guessed time: each polls what the program shows (a window,
# the focus, a pixel) or asks it (a ping) until its deadline.

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# fail MESSAGE...: says what failed and ends the script with status 1 (a
# caller may define its own first).
declare -F fail >/dev/null || fail() { echo "FAIL: $*" >&2; exit 1; }

# need_tools TOOL...: fails unless every TOOL is installed. A test that
# cannot run fails rather than skips: CI must not pass without it.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
}

# on_wine_display TOOL...: for the scripts that run the .exe under Wine on
# the Wine session's X server (wine_session.sh): fails unless there is a
# display and every TOOL is installed. Wine takes longer to show a window
# than a native program: every wait from then on lasts 60 s.
on_wine_display() {
  [[ -n ${DISPLAY:-} ]] || fail "no DISPLAY (scripts/test-windows.sh starts Xvfb for this test)"
  need_tools "$@"
  x_deadline=60
}

# xdotool types text by the locale's character set: with no locale set (a
# bare system, a container) it refuses "é". The program runs in it too.
export LC_ALL=C.UTF-8

# The tests' X servers come with no session bus. With none named, Qt's
# accessibility bridge has libdbus start one: dbus-launch, forked from a
# thread of the program. Under the sanitizer, on a loaded machine, that
# child was seen to hang before its exec, and the window with it, never
# built while the window's thread waited in QDBusConnection::sessionBus().
# A bus named but not there fails at once, as a missing dbus-launch does.
# The AT-SPI suite runs on a bus of its own.
: "${DBUS_SESSION_BUS_ADDRESS:=unix:path=/nonexistent/quillon-test-bus}"
export DBUS_SESSION_BUS_ADDRESS

# How long a wait lasts, in seconds: long enough for a loaded machine (a
# wait costs its deadline only when it fails). on_wine_display raises it.
: "${x_deadline:=30}"

# Every single X query is bounded: a window that goes away under a query
# can stall it.
x() { timeout 10 "$@"; }

# eventually SECONDS COMMAND...: true as soon as COMMAND succeeds, polled
# every 0.1 s; false once SECONDS have passed without.
eventually() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# x_search ARGUMENT...: the ids that `xdotool search ARGUMENT...` finds, one
# a line (none when nothing matches). Fails only when every try died on an
# X error or stalled, so an empty answer means the whole tree was walked.
x_search() {
  local out status errors
  errors=$(mktemp)
  for _ in 1 2 3 4 5; do
    status=0
    out=$(x xdotool search "$@" 2>"$errors") || status=$?
    # 1 with no X error: nothing matched.
    if ((status == 0)) || { ((status == 1)) && ! grep -q 'X Error' "$errors"; }; then
      rm -f "$errors"
      [[ -n $out ]] && echo "$out"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$errors"
  return 1
}

# True while window $1 exists and is mapped and viewable.
is_viewable() { x xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# The first viewable window that `xdotool search ARGUMENT...` finds.
first_viewable() {
  local ids id
  ids=$(x_search "$@") || return 1
  for id in $ids; do
    is_viewable "$id" && { echo "$id"; return 0; }
  done
  return 1
}

# True while the program ($pid, when started) runs: a wait for one of its
# windows ends at once when it has died.
program_runs() { [[ -z ${pid:-} ]] || kill -0 "$pid" 2>/dev/null; }

# Waits for a visible window whose title is exactly $1; prints its id.
wait_window() {
  local id
  # Found, or never to be: the program has ended (and nothing is printed).
  titled_or_ended() { ! program_runs || first_viewable --onlyvisible --name "^$1\$"; }
  id=$(eventually "$x_deadline" titled_or_ended "$1") ||
    fail "no window titled '$1' within $x_deadline s"
  [[ -n $id ]] || fail "the program ended before a window titled '$1' showed"
  echo "$id"
}

# Waits until no visible window is titled exactly $1.
wait_gone() {
  none_titled() {
    local ids
    ids=$(x_search --onlyvisible --name "^$1\$") || return 1
    local id
    for id in $ids; do is_viewable "$id" && return 1; done
    return 0
  }
  eventually "$x_deadline" none_titled "$1" || fail "window '$1' is still open after $x_deadline s"
}

# Waits until window $1 is no longer viewable (closed, or unmapped).
wait_unmapped() {
  not_viewable() { ! is_viewable "$1"; }
  eventually "$x_deadline" not_viewable "$1" || fail "window $1 is still open after $x_deadline s"
}

# Waits until window $1 has the keyboard focus: a window that has just
# been shown, or that a closed modal box hands back to, takes keys and
# clicks only from then on.
wait_focus() {
  has_focus() { [[ $(x xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
  eventually "$x_deadline" has_focus "$1" ||
    fail "window $1 never got the keyboard focus (it is at $(x xdotool getwindowfocus 2>/dev/null))"
}

# Waits until window $1 has handled every event sent to it before: its
# answer to a ping comes from its event loop, after them, so whatever is
# sent next reaches it behind them (the keys typed into an edit before the
# click that moves on, the drag before the size is read).
wait_caught_up() {
  local ms=$((x_deadline * 1000))
  "${helper:?x_waits.sh: the caller sets helper}" ping "$1" "$ms" >/dev/null ||
    fail "window $1 did not answer a ping within $x_deadline s"
}

# Waits until window $1 has the keyboard and has handled every event up to
# then: a dialog or box that has just shown takes keys from then on.
wait_ready() {
  wait_focus "$1"
  wait_caught_up "$1"
}

# The color of pixel $2,$3 of window $1 as "red,green,blue" (0..255).
pixel_of() {
  x import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# wait_pixels WINDOW WHAT X Y RGB [X Y RGB]...: waits until each pixel of
# the window has its color ("red,green,blue"): a repaint comes when the
# program gets to it. WHAT names the wait in the failure.
wait_pixels() {
  local window=$1 what=$2
  shift 2
  local -a points=("$@")
  all_shown() {
    local i
    for ((i = 0; i < ${#points[@]}; i += 3)); do
      [[ $(pixel_of "$window" "${points[i]}" "${points[i + 1]}") == "${points[i + 2]}" ]] || return 1
    done
  }
  if ! eventually "$x_deadline" all_shown; then
    local i seen=()
    for ((i = 0; i < ${#points[@]}; i += 3)); do
      seen+=("${points[i]},${points[i + 1]} shows $(pixel_of "$window" "${points[i]}" "${points[i + 1]}"), not ${points[i + 2]};")
    done
    fail "$what: after $x_deadline s ${seen[*]}"
  fi
}

# x_record_stacks NAME: the stacks of the program's threads ($pid, still
# running) go to $shots/NAME-failure-stacks.txt, and its main thread's top
# frames to stderr, where a CI log shows them: what a program that never
# showed its window, or never answered, was waiting for. Needs gdb.
x_record_stacks() {
  [[ -n ${shots:-} ]] && command -v gdb >/dev/null || return 0
  mkdir -p "$shots"
  local stacks=$shots/$1-failure-stacks.txt
  timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt" >"$stacks" 2>&1 || return 0
  echo "its threads: $stacks; its main thread:" >&2
  # The main thread is listed last; its frames, without gdb's argument lists.
  awk '/^Thread /{block=""} /^Thread |^#/{block=block $0 "\n"} END{printf "%s", block}' "$stacks" |
    sed -n '2,16{s/ (.*) at / at /;s/ (.*) from / from /;p}' >&2
}

# For the caller's exit trap when it fails: records what the reader of the
# log needs into the folder $shots: the program's exit status (or that it
# still runs, and then its threads' stacks), a screenshot of the whole
# screen and the window tree, named after $1; and says where.
x_record_failure() {
  local name=$1 status
  if [[ -n ${pid:-} ]]; then
    if kill -0 "$pid" 2>/dev/null; then
      echo "the program (process $pid) is still running" >&2
      x_record_stacks "$name"
    else
      status=0
      wait "$pid" 2>/dev/null || status=$?
      if ((status > 128)); then
        echo "the program ended with status $status (signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128))))" >&2
      else
        echo "the program ended with status $status" >&2
      fi
      pid=
    fi
  fi
  [[ -n ${shots:-} && -n ${DISPLAY:-} ]] || return 0
  mkdir -p "$shots"
  x import -window root "$shots/$name-failure.png" 2>/dev/null &&
    echo "the screen: $shots/$name-failure.png" >&2
  x xwininfo -root -tree >"$shots/$name-failure-windows.txt" 2>&1 &&
    echo "the window tree: $shots/$name-failure-windows.txt" >&2
  return 0
}

# answer_dialog TITLE KEY [NAME [SELECT-KEY...]]: answers the dialog titled
# TITLE that has just opened, once it has the keyboard: types NAME (if
# any) over the name it proposes, selected with SELECT-KEY... (Ctrl+A;
# Wine's name field takes no Ctrl+A), then presses KEY (Return confirms,
# Escape cancels) and waits until that window has closed.
answer_dialog() {
  local title=$1 key=$2 name=${3:-} dialog
  shift $(($# < 3 ? $# : 3))
  dialog=$(wait_window "$title")
  wait_ready "$dialog"
  if [[ -n $name ]]; then
    xdotool key "${@:-ctrl+a}"
    xdotool type --delay 30 "$name"
  fi
  xdotool key "$key"
  wait_unmapped "$dialog"
}

# confirm_box TITLE [READY]: confirms the message box titled TITLE that has
# just shown, once READY BOX (wait_ready: the box has the keyboard) is
# true, and waits until it has closed. Under Wine the X focus stays
# behind at times while Wine routes the keys to the box: wait_caught_up.
confirm_box() {
  local box
  box=$(wait_window "$1")
  "${2:-wait_ready}" "$box"
  xdotool key Return
  wait_unmapped "$box"
}

# Answers the program's save dialog (Qt's own, "Save As") that a click has
# just opened: types $1 (if any) over the proposed name, confirms it, and
# confirms the "Done." box that follows.
save_and_confirm_done() {
  answer_dialog "Save As" Return "$1"
  confirm_box "!"
}

# expect_written FILE EXPECTED: fails unless the program wrote FILE, byte
# for byte the file EXPECTED.
expect_written() {
  local name
  name=$(basename "$1")
  [[ -f $1 ]] || fail "no $name written; folder holds: $(ls -A "$(dirname "$1")")"
  cmp "$2" "$1" || fail "$name differs: $(od -An -c "$1" | tr -s ' ')"
}

# expect_key FILE EXPECTED KEY WHAT: fails unless FILE starts with KEY,
# two bytes, and holds the bytes of the file EXPECTED after its first two.
# WHAT names the write in a failure.
expect_key() {
  [[ $(head -c 2 "$1") == "$3" ]] || fail "$4 wrote: $(head -c 4 "$1" | od -An -c)"
  cmp -i 2 "$2" "$1" || fail "$4 changed more than its key"
}

# start_wm NAME: starts the window manager NAME (openbox or metacity) on
# the display, its output in $work/wm.log and its process in wm_pid, and
# waits until it manages windows (openbox: until it has set up its theme,
# the last thing it does).
start_wm() {
  case $1 in
    openbox) openbox --sm-disable >"${work:?}/wm.log" 2>&1 & ;;
    metacity) metacity --sm-disable --no-composite >"${work:?}/wm.log" 2>&1 & ;;
    *) fail "start_wm: no window manager '$1'" ;;
  esac
  wm_pid=$!
  wm_running() {
    x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#' &&
      { [[ $1 != openbox ]] || x xprop -root _OB_THEME 2>/dev/null | grep -q '='; }
  }
  eventually "$x_deadline" wm_running "$1" || fail "$1 did not start: $(cat "$work/wm.log")"
}

# end_processes PID...: ends each process PID (empty ones are passed over)
# and waits until every one has ended.
end_processes() {
  local p
  for p; do [[ -n $p ]] && kill "$p" 2>/dev/null || true; done
  for p; do [[ -n $p ]] && wait "$p" 2>/dev/null || true; done
}

# stop_desktop: ends the program ($pid), the window manager ($wm_pid) and
# the script's X servers; empties pid and wm_pid.
stop_desktop() {
  end_processes "${pid:-}" "${wm_pid:-}"
  pid='' wm_pid=''
  stop_xvfb
}

# wait_exit_0: once the program's window has closed, waits until its
# process ($pid) ends, and fails unless it ends with status 0; empties pid.
wait_exit_0() {
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  eventually "$x_deadline" ended ||
    fail "the process did not end within $x_deadline s of its window's closing"
  local status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "the process ended with status $status"
}
