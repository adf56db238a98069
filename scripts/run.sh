#!/usr/bin/env bash
# Builds the tool and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build window icon

cmake --preset app >/dev/null
cmake --build --preset app
exec build/app/ui/quillon-conf
