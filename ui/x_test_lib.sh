# Waiting for windows by title on an X display, for the end-to-end tests
# (sourced; the caller defines fail). Every X query is bounded: a window
# that goes away under a query can stall it.

x() { timeout 10 "$@"; }

# Waits up to $wait_window_seconds (default 20) s for a visible window whose
# title is exactly $1; prints its id.
wait_window() {
  local id
  id=$(timeout "${wait_window_seconds:-20}" xdotool search --sync --onlyvisible --name "^$1\$" |
    head -1) || fail "no window titled '$1'"
  echo "$id"
}

# Waits up to 10 s until no visible window is titled exactly $1.
wait_gone() {
  for _ in $(seq 100); do
    x xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' is still open"
}
