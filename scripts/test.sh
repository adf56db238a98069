#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the sanitizer
# build, and (where built) the window's tests under a virtual X display;
# then the core built for Windows, its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window test windows icon package a11y

# The window's end-to-end test needs a real X server, and CI has no display:
# run every test against a private Xvfb, stopped when the script ends.
display_file=$(mktemp)
# -noreset: an X server resets itself, keyboard map included, when its last
# client leaves, which undid the key the end-to-end test binds for "é"
# before the program connected (three fresh runs in ten typed "Caf").
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
[[ -s $display_file ]] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

cmake --workflow --preset default
cmake --workflow --preset asan
scripts/test-windows.sh
