#!/usr/bin/env bash
# Builds the release files (the Windows ZIP, the source archive beside it,
# and the .deb) twice, in two fresh clones of HEAD at paths of different
# lengths, and compares them byte for byte. Where they differ it names the
# members that differ and how. Usage: scripts/check-reproducible.sh [WORK]
# (WORK: the folder for the clones, /tmp/quillon-repro unless given; it is
# emptied first and kept afterwards for a look at the files.)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
work=${1:-/tmp/quillon-repro}

scripts/deps.sh build window windows icon package reproducible
scripts/build-qt-windows.sh >/dev/null

rm -rf "$work"
clones=("$work/a/quillon-conf" "$work/bb/x/quillon-conf")
version=$(sed -n 's/^project(quillon_conf VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
files=("build/windows/quillon-conf-$version-win64.zip"
       "build/windows/quillon-conf-$version-source.tar.gz"
       "build/app/quillon-conf_${version}_$(dpkg --print-architecture).deb")

# The ZIP as the windows workflow makes it, without its tests (they add
# nothing to it and need Wine); the .deb as the deb workflow makes it.
build() {
  local clone=$1
  git clone -q --no-local "$source" "$clone"
  cd "$clone"
  cmake --preset windows
  cmake --build --preset windows --target quillon-conf quillon_source_archive
  cpack --preset windows
  cmake --workflow --preset deb
}

echo "Building HEAD ($(git rev-parse --short HEAD)) in ${clones[*]}"
pids=()
for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  (build "$clone") >"$clone.log" 2>&1 &
  pids+=($!)
done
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
  echo "FAIL: the release files differ between two clones (in $work)" >&2
fi
exit "$status"
