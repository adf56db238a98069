#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the sanitizer
# build, and (where built) the window's tests under a virtual X display;
# then the core built for Windows, its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window test windows

cmake --workflow --preset default
cmake --workflow --preset asan
scripts/test-windows.sh
