#!/usr/bin/env bash
# The Windows program as built: a 64-bit GUI executable (no console window)
# that needs no DLL a fresh Windows lacks, with its icon in every size of
# the .ico and its version information.
# Usage: windows_exe_test.sh PROGRAM.exe OBJDUMP VERSION
# The system DLLs are looked up in the Wine prefix of WINEPREFIX.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
exe=$1 objdump=$2 version=$3

for tool in file wrestool icotool strings; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -n ${WINEPREFIX:-} && -d $WINEPREFIX/drive_c/windows/system32 ]] ||
  fail "no Wine prefix in WINEPREFIX (${WINEPREFIX:-unset}) to find the system DLLs in"

description=$(file -b "$exe")
[[ $description == "PE32+ executable (GUI) x86-64"* ]] ||
  fail "not a 64-bit Windows GUI program: $description"

# Every imported DLL is one that Windows itself has: Qt and the MinGW
# run-time (libstdc++, libgcc, winpthread) are inside the program. The
# api-ms-win-* names are API sets, which Windows' loader resolves to its
# own DLLs rather than finding them as files.
system32=$WINEPREFIX/drive_c/windows/system32
missing=()
while read -r dll; do
  [[ ${dll,,} == api-ms-win-* ]] && continue
  [[ -n $(find "$system32" -maxdepth 1 -iname "$dll" -print -quit) ]] || missing+=("$dll")
done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[[ ${#missing[@]} -eq 0 ]] || fail "imports DLLs that Windows does not have: ${missing[*]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool -x --type=group_icon "$exe" >"$work/icon.ico" 2>"$work/wrestool.log" ||
  fail "no icon resource: $(cat "$work/wrestool.log")"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[[ $sizes == "16 24 32 48 64 128 256 " ]] || fail "icon sizes are: $sizes"

# The version resource's strings, name and value alternating.
strings=$(wrestool -x --raw --type=version "$exe" | strings -el)
value() { grep -A1 -x "$1" <<<"$strings" | sed -n 2p; }
[[ $(value ProductName) == "Quillon conf" ]] || fail "ProductName is '$(value ProductName)'"
[[ $(value FileDescription) == "Quillon conf" ]] || fail "FileDescription is '$(value FileDescription)'"
[[ $(value ProductVersion) == "$version" ]] || fail "ProductVersion is '$(value ProductVersion)'"
[[ $(value FileVersion) == "$version" ]] || fail "FileVersion is '$(value FileVersion)'"
[[ $(value OriginalFilename) == quillon-conf.exe ]] ||
  fail "OriginalFilename is '$(value OriginalFilename)'"
echo "PASS: GUI program, system DLLs only, icon and version $version"
