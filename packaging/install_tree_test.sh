#!/usr/bin/env bash
# The tree that `cmake --install` made under ROOT (DESTDIR=ROOT, prefix /usr)
# holds the program, the desktop entry, the icons and the metainfo, each in
# its place and valid. Usage: install_tree_test.sh ROOT WITH_PROGRAM(0|1)
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
root=$1 with_program=$2

check_layout "$root" "$with_program"
check_icons "$root"
check_metadata "$root" "$with_program"
if [[ $with_program == 1 ]]; then
  [[ -x $root/usr/bin/quillon-conf ]] || fail "usr/bin/quillon-conf is not executable"
  [[ $(file -b "$root/usr/bin/quillon-conf") == ELF* ]] || fail "usr/bin/quillon-conf is not an ELF program"
fi
echo "install tree OK"
