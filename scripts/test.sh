#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the sanitizer
# build, and (where built) the window's tests under a virtual X display;
# a minute of fuzzing the reader; then the whole tool built for Windows,
# its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window test fuzz windows icon package a11y

# The window's end-to-end tests need a real X server, and CI has no display:
# run every test against a private Xvfb, stopped when the script ends.
source scripts/private_xvfb.sh
start_private_xvfb
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT

cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset fuzz
scripts/test-windows.sh
