#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the sanitizer
# build, the window's tests on X servers of their own;
# a minute of fuzzing the reader; then the whole tool built for Windows,
# its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# The same run whatever the caller's locale, also with none set (a bare
# system, a container): the tests that type text need a UTF-8 one.
export LC_ALL=C.UTF-8

scripts/deps.sh build window test fuzz windows icon package a11y vfat

# The tests that drive the real program start X servers of their own.
cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset fuzz
scripts/test-windows.sh
