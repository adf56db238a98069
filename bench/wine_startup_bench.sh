#!/usr/bin/env bash
# The Windows program's start-up under Wine, against its floors: a bare Qt
# window of the same kind (the form's flags, size and place, one label), a
# Win32 window with the form's native controls (the same kinds and number
# in the same places, Common Controls 6 drawn by the visual theme as the
# form is) and a Win32 window showing one word, all built by the
# windows preset with the same toolchain and resources, the Qt ones with
# the same Qt and link flags. Each is started stripped, as the ZIP ships
# quillon-conf.exe. Each round starts each of them once, in an order that
# turns round from one round to the next; it prints the medians of the time
# from process creation to the window's first exposure and to the end of
# its first full paint, of the peak working set, and the medians of the
# ratios taken round by round. Then it starts the real quillon-conf.exe
# once and tells whether OpenGL's Unix side (Mesa, LLVM, Vulkan: what Qt's
# GPU probe loads) is in it once its window is up, and which DLLs it
# loaded. Not a test: run it by hand, on a machine as quiet as can be.
#
#   bench/wine_startup_bench.sh [BUILD_DIR [ROUNDS [BASE_BUILD_DIR]]]
#                                               (build/windows, 20, none)
#
# With BASE_BUILD_DIR (another build of the windows preset, say of the
# commit before a change), its form runs in the same rotation too, and the
# form's ratios to it are printed: a change measured in one run.
#
# It starts an X server and a Wine server of its own, in a Wine prefix in
# BUILD_DIR (bench-wineprefix), apart from the one the tests use.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/windows}")
rounds=${2:-20}
base=${3:+$(realpath "$3")}
exes=("$build/bench/wine_startup_child.exe" "$build/bench/wine_startup_win32.exe"
      "$build/ui/quillon-conf.exe")
[[ -z $base ]] || exes+=("$base/bench/wine_startup_child.exe")
for exe in "${exes[@]}"; do
  if [[ ! -f $exe ]]; then
    echo "wine_startup_bench.sh: no $exe: build the windows preset first" >&2
    exit 1
  fi
done
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt" 2>/dev/null)
strip=${strip:-x86_64-w64-mingw32-strip}

QUILLON_WINDOWS_BUILD=$(realpath --relative-to=. "$build")
export QUILLON_WINDOWS_BUILD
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

# The programs as the ZIP has them: stripped as CPack strips them (its
# debug information would be mapped, and counted in the working set).
child=$results/child.exe win32=$results/win32.exe program=$results/quillon-conf.exe
"$strip" -o "$child" "$build/bench/wine_startup_child.exe"
"$strip" -o "$win32" "$build/bench/wine_startup_win32.exe"
"$strip" -o "$program" "$build/ui/quillon-conf.exe"
kinds=(form bare controls word)
if [[ -n $base ]]; then
  "$strip" -o "$results/base-child.exe" "$base/bench/wine_startup_child.exe"
  kinds+=(base)
fi
start_wine_session >/dev/null

declare -A exposed painted peak

# one_start KIND: starts it, adds its figures to the lists.
one_start() {
  local kind=$1 file=$results/$1.txt
  rm -f "$file"
  local windows_file="Z:${file//\//\\}"
  case $kind in
    controls|word) timeout 120 wine "$win32" "$kind" "$windows_file" ;;
    base) timeout 120 wine "$results/base-child.exe" form "$windows_file" ;;
    *) timeout 120 wine "$child" "$kind" "$windows_file" ;;
  esac >/dev/null 2>&1 || true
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

# paired A B: the ratios of the numbers in lists A and B, round by round.
paired() {
  paste -d ' ' <(tr ' ' '\n' <<<"$1" | sed '/^$/d') \
               <(tr ' ' '\n' <<<"$2" | sed '/^$/d') |
    awk '{ printf " %g", $1 / $2 }'
}

declare -A names=([form]="quillon-conf form"
       [bare]="bare Qt window, same kind"
       [controls]="Win32 window, same controls"
       [word]="Win32 window, one word"
       [base]="form of the base build")
echo "Medians of $rounds rounds under $(wine --version), in rotation:"
printf '  %-34s %10s %12s %12s\n' "" "to mapped" "to painted" "peak memory"
for kind in "${kinds[@]}"; do
  printf '  %-34s %7.1f ms %9.1f ms %8.1f MiB\n' "${names[$kind]}" \
    "$(median "${exposed[$kind]}")" "$(median "${painted[$kind]}")" \
    "$(awk -v k="$(median "${peak[$kind]}")" 'BEGIN { print k / 1024 }')"
done
ratio() {
  printf '  %-34s %10.2f %12.2f %12.2f\n' "$1" \
    "$(median "$(paired "${exposed[$2]}" "${exposed[$3]}")")" \
    "$(median "$(paired "${painted[$2]}" "${painted[$3]}")")" \
    "$(median "$(paired "${peak[$2]}" "${peak[$3]}")")"
}
echo "Medians of the ratios, round by round:"
[[ -z $base ]] || ratio "form / form of the base build" form base
ratio "form / Win32 window, same controls" form controls
ratio "form / Win32 window, one word" form word
ratio "form / bare Qt window" form bare
ratio "bare Qt window / same controls" bare controls
echo "Stripped sizes: quillon-conf.exe $(stat -c %s "$program") bytes," \
     "the timed child $(stat -c %s "$child"), the Win32 windows $(stat -c %s "$win32")"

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
echo "  $(wc -w <<<"$dlls") DLLs loaded: $dlls"
if grep -q 'wined3d_guess_card' "$log"; then
  echo "  Direct3D was started (wined3d looked for a card)"
fi
