#!/usr/bin/env bash
# The Windows program's start-up under Wine, against its floors: a bare Qt
# window of the same kind (the form's flags, size and place, one label) and
# a plain Win32 window, all built by the windows preset with the same Qt,
# toolchain and link flags. Each round starts each of them once, in an
# order that turns round from one round to the next; it prints the medians
# of the time from process creation to the window's first exposure and to
# the end of its first full paint, of the peak working set, and their
# ratios. Then it starts the real quillon-conf.exe once and tells whether
# OpenGL's Unix side (Mesa, LLVM, Vulkan: what Qt's GPU probe loads) is in
# it once its window is up, and which DLLs it loaded. Not a test: run it by
# hand, on a machine as quiet as can be.
#
#   bench/wine_startup_bench.sh [BUILD_DIR [ROUNDS]]   (build/windows, 20)
#
# It starts an X server and a Wine server of its own, in a Wine prefix in
# BUILD_DIR (bench-wineprefix), apart from the one the tests use.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/windows}")
rounds=${2:-20}
child=$build/bench/wine_startup_child.exe
win32=$build/bench/wine_startup_win32.exe
program=$build/ui/quillon-conf.exe
for exe in "$child" "$win32" "$program"; do
  if [[ ! -f $exe ]]; then
    echo "wine_startup_bench.sh: no $exe: build the windows preset first" >&2
    exit 1
  fi
done

# shellcheck source=testing/wine_session.sh
source testing/wine_session.sh
export WINEPREFIX=$build/bench-wineprefix
# shellcheck source=testing/x_waits.sh
source testing/x_waits.sh
results=$(mktemp -d)
cleanup() {
  stop_wine_session
  rm -rf "$results"
}
trap cleanup EXIT
start_wine_session >/dev/null

kinds=(form bare win32)
declare -A exposed painted peak

# one_start KIND: starts it, adds its figures to the lists.
one_start() {
  local kind=$1 file=$results/$1.txt
  rm -f "$file"
  local windows_file="Z:${file//\//\\}"
  if [[ $kind == win32 ]]; then
    timeout 120 wine "$win32" "$windows_file" >/dev/null 2>&1 || true
  else
    timeout 120 wine "$child" "$kind" "$windows_file" >/dev/null 2>&1 || true
  fi
  local e p k
  if ! read -r e p k <"$file" 2>/dev/null; then
    echo "wine_startup_bench.sh: a start of $kind gave no figures" >&2
    exit 1
  fi
  [[ $2 == count ]] || return 0
  exposed[$kind]+=" $e"
  painted[$kind]+=" $p"
  peak[$kind]+=" $k"
}

# One start of each first: disk cache, font cache, Wine's own services.
for kind in "${kinds[@]}"; do one_start "$kind" warm-up; done
for ((round = 0; round < rounds; ++round)); do
  for ((i = 0; i < ${#kinds[@]}; ++i)); do
    one_start "${kinds[(round + i) % ${#kinds[@]}]}" count
  done
done

# median LIST: the median of the numbers in LIST.
median() {
  tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A m_exposed m_painted m_peak
for kind in "${kinds[@]}"; do
  m_exposed[$kind]=$(median "${exposed[$kind]}")
  m_painted[$kind]=$(median "${painted[$kind]}")
  m_peak[$kind]=$(median "${peak[$kind]}")
done

echo "Medians of $rounds rounds under $(wine --version), in rotation:"
printf '  %-34s %10s %12s %12s\n' "" "to mapped" "to painted" "peak memory"
declare -A names=([form]="quillon-conf form"
       [bare]="bare Qt window, same kind"
       [win32]="plain Win32 window")
for kind in "${kinds[@]}"; do
  printf '  %-34s %7.1f ms %9.1f ms %8.1f MiB\n' "${names[$kind]}" \
    "${m_exposed[$kind]}" "${m_painted[$kind]}" \
    "$(awk -v k="${m_peak[$kind]}" 'BEGIN { print k / 1024 }')"
done
ratio() {
  printf '  %-34s %10.2f %12.2f %12.2f\n' "$1" \
    "$(awk -v a="${m_exposed[$2]}" -v b="${m_exposed[$3]}" 'BEGIN { print a / b }')" \
    "$(awk -v a="${m_painted[$2]}" -v b="${m_painted[$3]}" 'BEGIN { print a / b }')" \
    "$(awk -v a="${m_peak[$2]}" -v b="${m_peak[$3]}" 'BEGIN { print a / b }')"
}
ratio "form / bare Qt window" form bare
ratio "form / plain Win32 window" form win32
ratio "bare Qt window / plain Win32" bare win32

# The real program, as a user starts it: what it has loaded once its window
# is up.
echo
log=$results/loaddll.log
WINEDEBUG=+loaddll wine "$program" >/dev/null 2>"$log" &
pid=$!
x_deadline=60
if window=$(eventually "$x_deadline" first_viewable --name '^Quillon conf$'); then
  sleep 1  # its first paint
  unix_gl=$(grep -E 'libGL|libEGL|_dri\.so|libgallium|libLLVM|libvulkan' \
                 "/proc/$pid/maps" | awk '{ print $6 }' | sort -u || true)
  echo "quillon-conf.exe, window $window up:"
  if [[ -n $unix_gl ]]; then
    echo "  OpenGL's Unix side is loaded: ${unix_gl//$'\n'/ }"
  else
    echo "  no OpenGL driver, LLVM or Vulkan loaded"
  fi
else
  echo "quillon-conf.exe: no window in $x_deadline s" >&2
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
dlls=$(grep -o 'Loaded L"[^"]*"' "$log" | sed 's/.*\\//; s/"$//' | tr '\n' ' ')
echo "  DLLs loaded: $dlls"
if grep -q 'wined3d_guess_card' "$log"; then
  echo "  Direct3D was started (wined3d looked for a card)"
fi
