#!/usr/bin/env bash
# Builds the release files (the Windows ZIP, the source archive beside it,
# the program in it before stripping, and the .deb) twice, in two fresh
# clones of HEAD, and compares them byte for byte. The second build varies
# what a second machine would:
#
#            first build               second build
#   user     the caller                uid 65534, with a HOME of its own, so
#                                      Qt for Windows is built afresh there
#   path     WORK/a/quillon-conf       WORK/bb/x/quillon-conf
#   umask    022                       002 (Ubuntu's default for users)
#   TZ       UTC                       Pacific/Chatham (+12:45, +13:45)
#   locale   C                         C.UTF-8
#   cores    all the caller has        half of them
#
# Where they differ it names the members that differ and how.
# Usage: scripts/check-reproducible.sh [WORK]
# (WORK: /tmp/quillon-repro unless given. Its clones are made anew each run
# and kept afterwards for a look at the files; the second user's HOME,
# WORK/home-b, is kept too, with the Qt built in it: remove WORK for a Qt
# built afresh. Building that Qt takes 10 to 40 minutes, by the cores.)
# Run as root: it builds as another user.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
work=${1:-/tmp/quillon-repro}
other_uid=65534

[[ $(id -u) == 0 ]] || { echo "check-reproducible.sh: run it as root: it builds as another user too" >&2; exit 2; }
scripts/deps.sh build window windows icon package reproducible qt-source

rm -rf "$work/a" "$work/bb" "$work/diff"
mkdir -p "$work/a" "$work/bb/x" "$work/home-b"
chmod 755 "$work"
chown "$other_uid:$other_uid" "$work/bb" "$work/bb/x" "$work/home-b"
clones=("$work/a/quillon-conf" "$work/bb/x/quillon-conf")
version=$(sed -n 's/^project(quillon_conf VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
files=("build/windows/quillon-conf-$version-win64.zip"
       "build/windows/quillon-conf-$version-source.tar.gz"
       "build/windows/ui/quillon-conf.exe"
       "build/app/quillon-conf_${version}_$(dpkg --print-architecture).deb")

# The cores this script may use, and half of them for the second build.
cpus=()
IFS=, read -ra ranges < <(taskset -c -p $$ | sed 's/.*: //')
for range in "${ranges[@]}"; do
  for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
done
half=("${cpus[@]:0:$(((${#cpus[@]} + 1) / 2))}")
all_list=$(IFS=,; echo "${cpus[*]}")
half_list=$(IFS=,; echo "${half[*]}")

# The ZIP as the windows workflow makes it, without its tests (they add
# nothing to it and need Wine); the .deb as the deb workflow makes it.
# Each build calls the Qt script itself, as a new user's first build does.
build_steps='set -euo pipefail
cd "$1"
scripts/build-qt-windows.sh
cmake --preset windows
cmake --build --preset windows --target quillon-conf quillon_source_archive
cpack --preset windows
cmake --workflow --preset deb'

echo "Building HEAD ($(git rev-parse --short HEAD)) in ${clones[*]}"
for clone in "${clones[@]}"; do
  git clone -q --no-local "$source" "$clone"
done
chown -R "$other_uid:$other_uid" "${clones[1]}"
# The caller's Qt first, as HEAD builds it, and with it Debian's source
# entries, which the other user cannot add without root.
"${clones[0]}/scripts/build-qt-windows.sh" >/dev/null
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$HOME" LC_ALL=C TZ=UTC \
  taskset -c "$all_list" bash -c "umask 022; $build_steps" build "${clones[0]}" \
  >"${clones[0]}.log" 2>&1 &
pids=($!)
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/home-b" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  TZ=Pacific/Chatham \
  taskset -c "$half_list" setpriv --reuid="$other_uid" --regid="$other_uid" --clear-groups \
  bash -c "umask 002; $build_steps" build "${clones[1]}" >"${clones[1]}.log" 2>&1 &
pids+=($!)
echo "  first as $(id -un) on ${#cpus[@]} cores, second as uid $other_uid on ${#half[@]} ($half_list)"
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { tail -40 "${clones[$i]}.log"; echo "FAIL: the build in ${clones[$i]} failed (${clones[$i]}.log)" >&2; exit 1; }
done

# The listing of an archive ($1: zip, tar or deb), members with their times,
# modes and sizes, in the archive's order.
listing() {
  case $1 in
    *.zip) unzip -Z -l "$1" | sed 1d ;;
    *.tar.gz) tar -tvzf "$1" --full-time ;;
    *.deb) ar tv "$1"; dpkg-deb --info "$1"; dpkg-deb --contents "$1" ;;
  esac
}
unpack() {
  mkdir -p "$2"
  case $1 in
    *.zip) unzip -q "$1" -d "$2" ;;
    *.tar.gz) tar -xzf "$1" -C "$2" ;;
    *.deb) dpkg-deb --raw-extract "$1" "$2" ;;
    *) cp "$1" "$2/" ;;
  esac
}

# What differs between two copies of one release file.
explain() {
  local one=$1 two=$2 scratch
  diff <(listing "$one") <(listing "$two") | sed 's/^/  listing: /' || true
  scratch=$work/diff/$(basename "$one")
  rm -rf "$scratch"
  unpack "$one" "$scratch/1"
  unpack "$two" "$scratch/2"
  diff -rq "$scratch/1" "$scratch/2" | sed 's/^/  /' || true
  local member
  while IFS= read -r member; do
    [[ -f $scratch/2/$member ]] || continue
    cmp -s "$scratch/1/$member" "$scratch/2/$member" && continue
    echo "  $member: $(cmp -l "$scratch/1/$member" "$scratch/2/$member" | wc -l) bytes differ, first at $(cmp "$scratch/1/$member" "$scratch/2/$member" | sed 's/.*byte \([0-9]*\).*/\1/')"
    # Paths of either machine that one of them carries.
    strings -a "$scratch/2/$member" | grep -E "$work|\.qt-build\.|qt_prfxpath=." | sort -u | head -5 |
      sed 's/^/    names: /' || true
  done < <(cd "$scratch/1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  if diff -rq "$scratch/1" "$scratch/2" >/dev/null; then
    echo "  every member is the same: the archive's own fields differ (entry times, order, compression headers)"
  fi
}

status=0
for file in "${files[@]}"; do
  one=${clones[0]}/$file two=${clones[1]}/$file
  if cmp -s "$one" "$two"; then
    echo "same: $file ($(sha256sum <"$one" | cut -c1-16))"
  else
    echo "DIFFERENT: $file"
    explain "$one" "$two"
    status=1
  fi
done
if [[ $status == 0 ]]; then
  echo "PASS: the release files of HEAD repeat byte for byte"
else
  echo "FAIL: the release files differ between the two builds (in $work)" >&2
fi
exit "$status"
