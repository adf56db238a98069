# shellcheck shell=bash
# Checks shared by the install-tree and .deb tests. Each takes ROOT, a folder
# laid out like / (usr/bin, usr/share, ...), and stops the test at the first
# fault with a message naming it.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
app_id=org.quillonconf.QuillonConf

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Exactly the files of installed_files.txt, no more, no fewer; without the
# window, the binary and its manual page are left out.
check_layout() {
  local root=$1 with_program=$2 expected actual
  expected=$(if [[ $with_program == 1 ]]; then cat "$here/installed_files.txt"
             else grep -v -e '^usr/bin/' -e '^usr/share/man/' "$here/installed_files.txt"; fi)
  actual=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
  [[ "$actual" == "$expected" ]] ||
    fail "files under $root differ from installed_files.txt:
$(diff <(echo "$expected") <(echo "$actual"))"
}

# Every PNG is a real render at the size its folder names, and the scalable
# icon is an SVG.
check_icons() {
  local root=$1 icons=$1/usr/share/icons/hicolor png size description
  for png in "$icons"/*x*/apps/$app_id.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    description=$(file -b "$png")
    [[ $description == "PNG image data, ${size/x/ x }, "* ]] ||
      fail "$png is not a ${size} PNG: $description"
  done
  description=$(file -b "$icons/scalable/apps/$app_id.svg")
  [[ $description == SVG* ]] || fail "the scalable icon is not an SVG: $description"
}

# The desktop entry and the metainfo pass the freedesktop and AppStream
# validators without a single warning or hint, and name each other, the
# icon and the program as they are installed.
check_metadata() {
  local root=$1 with_program=$2 desktop metainfo output value
  desktop=$root/usr/share/applications/$app_id.desktop
  metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
  output=$(desktop-file-validate "$desktop" 2>&1) ||
    fail "desktop-file-validate rejects $desktop: $output"
  [[ -z $output ]] || fail "desktop-file-validate complains about $desktop: $output"
  output=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
    fail "appstreamcli validate rejects the metainfo: $output"
  output=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1) ||
    fail "appstreamcli validate-tree rejects $root: $output"

  value=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f $root/usr/share/icons/hicolor/scalable/apps/$value.svg ]] ||
    fail "the desktop entry's icon '$value' is not installed"
  value=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [[ $value == "$(basename "$desktop")" ]] ||
    fail "the metainfo launches '$value', not the installed $(basename "$desktop")"
  if [[ $with_program == 1 ]]; then
    value=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -n $value && -f $root/usr/bin/$value && -x $root/usr/bin/$value ]] || fail "the desktop entry runs '$value', which is not in usr/bin"
    value=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
    [[ -n $value && -f $root/usr/bin/$value && -x $root/usr/bin/$value ]] || fail "the metainfo provides '$value', which is not in usr/bin"
  fi
}
