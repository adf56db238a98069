# shellcheck shell=bash
# Sourced by the scripts that drive the real program: start_xvfb starts an
# X server of the script's own and points DISPLAY at it; stop_xvfb (for the
# caller's exit trap) ends every server the script started.
#
# -noreset: an X server resets itself, keyboard map included, when its last
# client leaves, which undid the key the end-to-end tests bind for "é"
# before the program connected (three fresh runs in ten typed "Caf").

# Sourced again (by x_waits.sh too), it keeps the servers started.
[[ -v XVFB_PIDS ]] || XVFB_PIDS=()

# start_xvfb [WIDTHxHEIGHT]: a 24-bit screen of that size (1280x1024).
start_xvfb() {
  local size=${1:-1280x1024} display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$display_file" 2>/dev/null &
  XVFB_PIDS+=("$!")
  # Generous: a loaded machine can take seconds to start a server.
  local end=$((SECONDS + 30))
  until [[ -s $display_file ]] || ((SECONDS >= end)); do sleep 0.1; done
  if [[ ! -s $display_file ]]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$display_file")"
  export DISPLAY
  rm -f "$display_file"
  # Nothing of the caller's desktop may reach the test's server.
  unset WAYLAND_DISPLAY XAUTHORITY
}

stop_xvfb() {
  local pid
  for pid in "${XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${XVFB_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  XVFB_PIDS=()
}
