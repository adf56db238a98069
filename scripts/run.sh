#!/usr/bin/env bash
# Builds the tool and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

# Without a display the window cannot open: say so at once, before
# installing and building, rather than leave it to Qt's abort.
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set):" \
       "run it in a desktop session; scripts/test.sh tests without one" >&2
  exit 1
fi

scripts/deps.sh build window icon

cmake --preset app >/dev/null
cmake --build --preset app
exec build/app/ui/quillon-conf
