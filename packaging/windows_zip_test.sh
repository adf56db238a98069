#!/usr/bin/env bash
# CPack makes the download for Windows from BUILD_DIR into OUT: one
# quillon-conf-VERSION-win64.zip whose single folder holds the stripped
# program, the README, the licence, and Qt's licences and notice.
# Usage: windows_zip_test.sh CPACK BUILD_DIR OUT VERSION SOURCE_DIR OBJDUMP
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
cpack=$1 build=$2 out=$3 version=$4 source=$5 objdump=$6

rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
zips=("$out"/*.zip)
[[ ${#zips[@]} == 1 && $(basename "${zips[0]}") == "quillon-conf-$version-win64.zip" ]] ||
  fail "expected quillon-conf-$version-win64.zip in $out, found: ${zips[*]}"

top=quillon-conf-$version-win64
expected="$top/LICENSE.txt
$top/README.md
$top/licenses/Qt/GPL-2.0-only.txt
$top/licenses/Qt/GPL-3.0-only.txt
$top/licenses/Qt/LGPL-3.0-only.txt
$top/licenses/Qt/Qt-GPL-exception-1.0.txt
$top/licenses/Qt/README.txt
$top/licenses/Qt/copyright.txt
$top/quillon-conf.exe"
unpacked=$out/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "${zips[0]}") || fail "cannot unpack ${zips[0]}"
actual=$(cd "$unpacked" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "the ZIP's files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

cmp -s "$source/README.md" "$unpacked/$top/README.md" || fail "README.md is not the project's"
cmp -s "$source/LICENSE" "$unpacked/$top/LICENSE.txt" || fail "LICENSE.txt is not the project's"
notice=$unpacked/$top/licenses/Qt/README.txt
grep -q "apt-get source qt6-base=[0-9]" "$notice" || fail "the Qt notice names no source: $(cat "$notice")"
if grep -q "@" "$notice"; then fail "the Qt notice has an unset field: $(grep "@" "$notice")"; fi
"$objdump" -h "$unpacked/$top/quillon-conf.exe" | grep -q '\.debug_info' &&
  fail "the program in the ZIP is not stripped"
echo "PASS: $(basename "${zips[0]}") holds the stripped program, README, licences and Qt's notice"
