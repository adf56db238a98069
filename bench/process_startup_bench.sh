#!/usr/bin/env bash
# The program's start on Linux as a user meets it, against its floor: whole
# processes, each exec'd afresh on an X server of the script's own (Xvfb,
# no window manager), timed from the exec to the window mapped and to its
# first full paint, with the peak resident memory of the whole run
# (bench/process_startup_bench.cpp does the starting and the watching).
# In rotation: a bare Qt window with one label built by this project
# without any of its code (bench/bare_window.cpp), quillon-conf as
# `cmake --install` installs it (into a folder of the script's own), and
# quillon-conf as the build leaves it. Prints the medians and the medians
# of the ratios paired round by round. Not a test: run it by hand, on a
# machine as quiet as can be (or under `stress-ng --cpu $(nproc)` for a
# loaded one).
#
#   bench/process_startup_bench.sh [BUILD_DIR [ROUNDS [BASE_BUILD_DIR]]]
#                                                 (build/default, 20, none)
#
# With BASE_BUILD_DIR (another build, say of the commit before a change),
# its installed quillon-conf runs in the same rotation too, and the ratios
# to it are printed: a change measured in one run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/default}")
rounds=${2:-20}
base=${3:+$(realpath "$3")}
for file in "$build/bench/process_startup_bench" "$build/bench/bare_window" \
            "$build/ui/quillon-conf" ${base:+"$base/ui/quillon-conf"}; do
  if [[ ! -x $file ]]; then
    echo "process_startup_bench.sh: no $file: build it first" >&2
    exit 1
  fi
done

# shellcheck source=testing/xvfb.sh
source testing/xvfb.sh
scratch=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$scratch"
}
trap cleanup EXIT

# install_program BUILD NAME: installs BUILD's program into the scratch
# folder; prints the installed binary.
install_program() {
  cmake --install "$1" --prefix "$scratch/$2" >/dev/null
  echo "$scratch/$2/bin/quillon-conf"
}

programs=("bare Qt window=$build/bench/bare_window")
[[ -z $base ]] || programs+=("base, installed=$(install_program "$base" base)")
programs+=("quillon-conf, installed=$(install_program "$build" program)"
           "quillon-conf, as built=$build/ui/quillon-conf")

# Qt's usual platform on an X desktop, whatever the caller's environment
# says.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
start_xvfb >/dev/null
echo "On $DISPLAY (Xvfb), load average $(cut -d' ' -f1-3 /proc/loadavg):"
"$build/bench/process_startup_bench" "$rounds" "${programs[@]}"
