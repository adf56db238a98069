#!/usr/bin/env bash
# Builds the whole tool for Windows with MinGW-w64 and a static Qt (built
# once and cached by build-qt-windows.sh), runs its tests under Wine, in a
# Wine prefix of the build's own, and packs the ZIP for Windows users.
# Run by test.sh; it starts an X server of its own for the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test windows icon
scripts/build-qt-windows.sh >/dev/null

# The same values as the windows preset's environment.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p build/windows

stop_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
# An X server of the run's own, for every Wine program of the run: Wine's
# services stay on the display they started on.
source testing/xvfb.sh
cleanup() {
  stop_server
  stop_xvfb
}
trap cleanup EXIT
start_xvfb

# A server still running (from wineboot, or an earlier run) would be reused
# with whatever capabilities it had.
stop_server
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  stop_server
fi

# One server for the whole run: a cold start costs seconds per test. As root
# it would open read-only files for writing, so it runs without the
# capabilities that allow that.
if [[ $(id -u) -eq 0 ]]; then
  setpriv --bounding-set=-dac_override,-dac_read_search wineserver -p || {
    echo "test-windows.sh: cannot drop capabilities, wineserver runs as full root" >&2
    wineserver -p
  }
else
  wineserver -p
fi
# Wine's background services start with the first program and keep its
# output open: started here, ctest does not wait for them.
wineboot >/dev/null 2>&1
# There is no window manager on the test's X server: Wine manages every
# window itself rather than wait for one (two seconds a window otherwise).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# The windows test preset runs a failed test once more: Wine was seen to end
# a test process at once, with no output, in one cold run out of many. A
# real failure fails both times and still fails this script. --fresh: the
# Qt found is the one of build-qt-windows.sh as it stands.
cmake --workflow --preset windows --fresh
