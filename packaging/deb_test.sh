#!/usr/bin/env bash
# CPack builds the .deb from BUILD_DIR into OUT, under umask 002 (a user's
# default on Ubuntu); the package carries the right control fields, computed
# dependencies and the window's fonts as Recommends, modes that are not the
# umask's, and unpacks into a scratch root with the same files, in the same
# places, as `cmake --install`.
# Usage: deb_test.sh CPACK BUILD_DIR OUT WITH_PROGRAM(0|1)
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
cpack=$1 build=$2 out=$3 with_program=$4

rm -rf "$out"
mkdir -p "$out"
(umask 002 && "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out") > "$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "expected one .deb in $out, found: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == quillon-conf_*_"$arch".deb ]] || fail "unexpected package file name $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == quillon-conf ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "Description is empty"

# The package's own members (debian-binary, control.tar.gz, data.tar.gz)
# are plain files of root's, as dpkg-deb writes them.
members=$(ar tv "$deb")
[[ $(awk '$1 != "rw-r--r--" || $2 != "0/0"' <<<"$members") == "" && $(wc -l <<<"$members") == 3 ]] ||
  fail "the .deb's ar members have other modes or owners than 0644 root:
$members"

# Every entry belongs to root and no folder or file is group- or
# world-writable.
listing=$(dpkg-deb --contents "$deb")
bad=$(awk '$2 != "root/root" || substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"' <<<"$listing")
[[ -z $bad ]] || fail "entries with wrong owner or mode:
$bad"

root=$out/root
dpkg-deb --extract "$deb" "$root"
check_layout "$root" "$with_program"
check_icons "$root"
check_metadata "$root" "$with_program"

if [[ $with_program == 1 ]]; then
  program=$root/usr/bin/quillon-conf
  [[ $(file -b "$program") == ELF*", stripped" ]] ||
    fail "the packaged program is not stripped: $(file -b "$program")"
  # dpkg-shlibdeps writes versioned dependencies: their presence shows the
  # field was computed from the binary, not typed.
  depends=$(field Depends)
  for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ ", $depends," =~ ", $package (>= "[^\)]+")," ]] ||
      fail "Depends lacks a computed '$package (>= ...)': '$depends'"
  done
  # The fonts the window asks for by name, known to apt.
  recommends=$(field Recommends)
  [[ $recommends == "fonts-liberation2 | fonts-liberation" ]] ||
    fail "Recommends is '$recommends', not the window's fonts"
  apt-cache show fonts-liberation2 >/dev/null 2>&1 || fail "apt knows no fonts-liberation2"
  # The dependencies resolve against this system's package database.
  output=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
    fail "apt cannot install the package: $output"
fi
echo "package OK: $(basename "$deb")"
echo "Depends: $(field Depends)"
echo "$listing"
