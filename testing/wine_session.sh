# shellcheck shell=bash
# Sourced by the scripts that run the Windows build under Wine:
# start_wine_session starts an X server of its own and one Wine server, in
# the build's own Wine prefix, for every Wine program that follows;
# stop_wine_session (for the caller's exit trap) ends both. Run from the
# top of the source tree.

# shellcheck source=testing/xvfb.sh
source testing/xvfb.sh

# Wine takes the Unix side's character set (file names) from the locale,
# and xdotool types by it: with none set, both fall back to ASCII.
export LC_ALL=C.UTF-8
# The same values as the windows preset's environment, for its build
# folder (or QUILLON_WINDOWS_BUILD's, a cross build of another name).
: "${QUILLON_WINDOWS_BUILD:=build/windows}"
export WINEPREFIX="$PWD/$QUILLON_WINDOWS_BUILD/wineprefix" WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml="

stop_wine_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

stop_wine_session() {
  stop_wine_server
  stop_xvfb
}

start_wine_session() {
  mkdir -p "$QUILLON_WINDOWS_BUILD"
  # Wine's services stay on the display they started on.
  start_xvfb || return 1
  # A server still running (from wineboot, or an earlier run) would be
  # reused with whatever capabilities it had.
  stop_wine_server
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    stop_wine_server
  fi
  # One server for the whole run: a cold start costs seconds per test. As
  # root it would open read-only files for writing, so it runs without the
  # capabilities that allow that.
  if [[ $(id -u) -eq 0 ]]; then
    setpriv --bounding-set=-dac_override,-dac_read_search wineserver -p || {
      echo "wine_session.sh: cannot drop capabilities, wineserver runs as full root" >&2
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
}
