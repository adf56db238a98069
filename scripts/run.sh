#!/usr/bin/env bash
# Builds the tool and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window

cmake --preset app >/dev/null
cmake --build --preset app
program=build/app/ui/quillon-conf
if [[ ! -x $program ]]; then
  echo "The window is not built yet: only the boot configuration core exists."
  exit 0
fi
exec "$program"
