#!/usr/bin/env bash
# Builds the whole tool for Windows with MinGW-w64 and a static Qt (built
# once and cached by build-qt-windows.sh), runs its tests under Wine, in a
# Wine prefix of the build's own, and packs the ZIP for Windows users
# beside the source archive (whose test builds the native program too).
# Run by test.sh; it starts an X server of its own for the window.
#
# With arguments, it runs only ctest with them on the build that is there,
# inside that session (outside it, Wine falls back to ~/.wine and waits):
#   scripts/test-windows.sh -L wine -R ui_tests
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window test windows icon
(($# > 0)) || scripts/build-qt-windows.sh >/dev/null

# shellcheck source=testing/wine_session.sh
source testing/wine_session.sh
trap stop_wine_session EXIT
start_wine_session

if (($# > 0)); then
  [[ -f build/windows/CTestTestfile.cmake ]] ||
    { echo "test-windows.sh: no build/windows: run it once without arguments" >&2; exit 2; }
  ctest --preset windows "$@"
  exit
fi

# Every test runs once: a failure fails this script (only the Qt Test
# runner, testing/wine_qtest.sh, runs a program again that Wine ended
# before it wrote a word, and says so). --fresh: the Qt found is the one
# of build-qt-windows.sh as it stands.
cmake --workflow --preset windows --fresh
