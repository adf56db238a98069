# Sourced by the test scripts: start_private_xvfb starts an Xvfb of the
# script's own and points DISPLAY at it; XVFB_PID names it, for the caller's
# exit trap to stop it.
#
# -noreset: an X server resets itself, keyboard map included, when its last
# client leaves, which undid the key the end-to-end tests bind for "é"
# before the program connected (three fresh runs in ten typed "Caf").
start_private_xvfb() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
  if [[ ! -s $display_file ]]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}
