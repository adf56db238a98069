#!/usr/bin/env bash
# CPack makes the download for Windows from BUILD_DIR into OUT, under umask
# 002: one quillon-conf-VERSION-win64.zip whose single folder holds the
# stripped program, the read-me for Windows users, the licence, and Qt's
# licences and notice, both of which name the source archive published
# beside it, every text in CR LF, with modes that are not the umask's.
# Usage: windows_zip_test.sh CPACK BUILD_DIR OUT VERSION SOURCE_DIR OBJDUMP
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
cpack=$1 build=$2 out=$3 version=$4 source=$5 objdump=$6

rm -rf "$out"
mkdir -p "$out"
(umask 002 && "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$out") >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
zips=("$out"/*.zip)
[[ ${#zips[@]} == 1 && $(basename "${zips[0]}") == "quillon-conf-$version-win64.zip" ]] ||
  fail "expected quillon-conf-$version-win64.zip in $out, found: ${zips[*]}"

top=quillon-conf-$version-win64
expected="$top/LICENSE.txt
$top/README.txt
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

# Folders and the program rwxr-xr-x, the rest rw-r--r--, whoever packed it.
modes=$(cmake -E tar tvf "${zips[0]}" | awk '{
  want = $NF ~ /\/$/ ? "drwxr-xr-x" : $NF ~ /\.exe$/ ? "-rwxr-xr-x" : "-rw-r--r--"
  if ($1 != want) print $1, $NF, "(not " want ")" }')
[[ -z $modes ]] || fail "the ZIP's entries take other modes:
$modes"

# Every text, as Notepad shows it: CR LF line ends, the last line too.
while IFS= read -r text; do
  lf=$(wc -l <"$unpacked/$text") crlf=$(grep -c $'\r$' <"$unpacked/$text" || true)
  [[ $lf -gt 0 && $lf == "$crlf" ]] || fail "$text: $crlf of $lf lines end in CR LF"
  [[ $(tail -c 2 "$unpacked/$text" | od -An -tx1) == " 0d 0a" ]] || fail "$text does not end in CR LF"
done < <(grep '\.txt$' <<<"$actual")
[[ $(tr -d '\r' <"$unpacked/$top/LICENSE.txt") == "$(cat "$source/LICENSE")" ]] ||
  fail "LICENSE.txt is not the project's"
notice=$unpacked/$top/licenses/Qt/README.txt
grep -q "apt-get source qt6-base=[0-9]" "$notice" || fail "the Qt notice names no source: $(cat "$notice")"
if grep -q "@" "$notice"; then fail "the Qt notice has an unset field: $(grep "@" "$notice")"; fi

# The read-me is plain text for Notepad: CR LF line ends, no Markdown, every
# field filled; it says what the tool does, where the device reads the file,
# how to open and save it, how to get past the unsigned download's warnings,
# how to remove the program, and where the source is, as the notice does.
readme=$unpacked/$top/README.txt
source_archive=quillon-conf-$version-source.tar.gz
for text in "$readme" "$notice"; do
  grep -qF "$source_archive" "$text" || fail "$text does not name $source_archive"
done
[[ -z $(LC_ALL=C tr -d '\r\n' <"$notice" | LC_ALL=C tr -d '[:print:]') ]] ||
  fail "$notice holds characters beyond ASCII"
# The read-me quotes French messages: UTF-8, with the byte order mark by
# which Notepad knows it.
[[ $(head -c 3 "$readme" | od -An -tx1) == " ef bb bf" ]] || fail "README.txt does not open with a UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
if grep -nE '^#|^```|`|\*\*|\]\(|^\|' "$readme"; then fail "README.txt holds Markdown"; fi
if grep -q "@" "$readme"; then fail "README.txt has an unset field: $(grep "@" "$readme")"; fi
flat=$(tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ')
for phrase in "Quillon conf $version" "boot.ini" "root folder" "Ctrl+O" "drop it on the window" \
  '"Make boot.ini"' "proposes the file you opened" "without asking first" \
  "64-bit Windows 10" "Windows protected your PC" \
  '"More info"' '"Run anyway"' "Properties" '"Unblock"' "Delete the folder" \
  "no name filled in"; do
  grep -qiF "$phrase" <<<"$flat" || fail "README.txt does not say '$phrase'"
done
# The messages it explains, each as the program holds it.
program=$unpacked/$top/quillon-conf.exe
for message in "Accès au fichier refusé" "Disque plein" "Nom de fichier incorrect" \
  "Fichier introuvable" "Erreur E/S " " is not a boot.ini: " " cannot be opened: " \
  " characters long, and an edit holds at most "; do
  grep -qF "$message" <<<"$flat" || fail "README.txt does not quote '$message'"
  LC_ALL=C grep -qaF "$message" "$program" || fail "the program holds no message '$message'"
done
grep -qF "at most 32767." <<<"$flat" || fail "README.txt does not give the edit's bound"
if grep -q "confirm" <<<"$flat"; then fail "README.txt asks to confirm a question the program never asks"; fi
"$objdump" -h "$unpacked/$top/quillon-conf.exe" | grep -q '\.debug_info' &&
  fail "the program in the ZIP is not stripped"
# The download's budget, 12 MiB for the program and 5.5 MiB for the ZIP:
# Qt for Windows is built without what the program does not use
# (scripts/build-qt-windows.sh), and a part of it turned back on shows here.
program_bytes=$(stat -c %s "$program") zip_bytes=$(stat -c %s "${zips[0]}")
((program_bytes <= 12 * 1024 * 1024)) ||
  fail "the program is $program_bytes bytes, over its budget of 12 MiB"
((zip_bytes <= 11 * 512 * 1024)) || fail "the ZIP is $zip_bytes bytes, over its budget of 5.5 MiB"
echo "PASS: $(basename "${zips[0]}") holds the stripped program, README.txt, licences and Qt's notice"
