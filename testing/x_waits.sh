# shellcheck shell=bash
# Waits on an X display for the scripts that drive the real program
# (sourced; the caller defines fail). Windows come and go under a query:
# xdotool and xwininfo die on BadWindow when a window vanishes while they
# walk the tree. That is no failure: every wait asks again until its
# deadline, and only the deadline fails.

# xdotool types text by the locale's character set: with no locale set (a
# bare system, a container) it refuses "é". The program runs in it too.
export LC_ALL=C.UTF-8

# How long a wait lasts, in seconds: long enough for a loaded machine (a
# wait costs its deadline only when it fails). Wine's callers raise it.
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

# Waits for a visible window whose title is exactly $1; prints its id.
wait_window() {
  local id
  if ! id=$(eventually "$x_deadline" first_viewable --onlyvisible --name "^$1\$"); then
    fail "no window titled '$1' within $x_deadline s"
  fi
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

# Answers the program's save dialog (Qt's own, "Save As") that a click has
# just opened: types $1 (if any) over the proposed name, confirms it, and
# confirms the "Done." box that follows.
save_and_confirm_done() {
  wait_window "Save As" >/dev/null
  sleep 0.5
  if [[ -n $1 ]]; then
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
  fi
  xdotool key Return
  wait_gone "Save As"
  wait_window "!" >/dev/null
  sleep 0.3
  xdotool key Return
  wait_gone "!"
}
