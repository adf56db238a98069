#!/usr/bin/env bash
# The Windows program as built: a 64-bit GUI executable (no console window)
# that needs no DLL a fresh Windows lacks, with its icon in every size of
# the .ico, its version information, and one application manifest that
# Windows reads: Windows 10 and 11, per-monitor v2 DPI, long paths, no
# elevation.
# Usage: windows_exe_test.sh PROGRAM.exe OBJDUMP VERSION DELAY-LOADED
# DELAY-LOADED: the DLLs (comma-separated, no extension) it loads when first
# called. The system DLLs are looked up in the Wine prefix of WINEPREFIX.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
exe=$1 objdump=$2 version=$3 delay_loaded=$4
[[ -n $delay_loaded ]] || fail "no delay-loaded DLLs given"

for tool in file wrestool icotool strings python3; do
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
# What the window's first paint does not call is delay-loaded
# (cmake/QuillonDelayLoad.cmake): none of it is mapped before main().
early=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
        grep -ixE "(${delay_loaded//,/|})\.(dll|drv)" || true)
[[ -z $early ]] || fail "imports at load time what the first paint does not need: ${early//$'\n'/ }"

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
# The manifest is resource 1 of type 24 (RT_MANIFEST), the one Windows
# loads at process start; a setting in a wrong namespace is silently
# ignored by Windows, so each is looked up by its namespace.
manifests=$(wrestool -l --type=24 "$exe")
[[ $(wc -l <<<"$manifests") == 1 && $manifests == *"--name=1 "* ]] ||
  fail "expected one manifest resource named 1: ${manifests:-none}"
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml"
python3 - "$work/manifest.xml" <<'PY' || fail "manifest: $(cat "$work/manifest.xml")"
import sys
import xml.etree.ElementTree as ET

asm = "{urn:schemas-microsoft-com:asm.v3}"
ws2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
ws2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{urn:schemas-microsoft-com:asm.v1}assembly", root.tag
os_ids = [e.get("Id") for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
# Windows 10 and 11 share one id.
assert os_ids == ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"], os_ids
settings = root.find(f"{asm}application/{asm}windowsSettings")
assert settings is not None, "no windowsSettings"
for tag, value in ((ws2016 + "dpiAwareness", "PerMonitorV2"), (ws2005 + "dpiAware", "true/pm"),
                   (ws2016 + "longPathAware", "true")):
    found = [e.text.strip() for e in settings.iter(tag)]
    assert found == [value], (tag, found)
levels = [e.get("level") for e in root.iter(asm + "requestedExecutionLevel")]
assert levels == ["asInvoker"], levels
PY
echo "PASS: GUI program, system DLLs only, icon, version $version and manifest"
