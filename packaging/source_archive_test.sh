#!/usr/bin/env bash
# The source archive published beside the ZIP holds exactly the commit the
# program was built from, in one folder quillon-conf-VERSION, and builds the
# native program on its own in a clean folder, with no git around it; its
# build takes the commit's time as SOURCE_DATE_EPOCH from the files' times.
# Usage: source_archive_test.sh ARCHIVE VERSION SOURCE_DIR OUT
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
archive=$1 version=$2 source=$3 out=$4

[[ -f $archive ]] || fail "no source archive $archive"
rm -rf "$out"
mkdir -p "$out"
tar -xzf "$archive" -C "$out" || fail "cannot unpack $archive"
top=quillon-conf-$version
[[ $(ls -A "$out") == "$top" ]] || fail "the archive's top level is not $top alone: $(ls -A "$out")"
tree=$out/$top

expected=$(git -C "$source" ls-tree -r --name-only HEAD | LC_ALL=C sort)
actual=$(cd "$tree" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "the archive's files are not HEAD's:
$(diff <(echo "$expected") <(echo "$actual"))"
for file in CMakeLists.txt CMakePresets.json LICENSE README.md scripts/build-qt-windows.sh; do
  cmp -s <(git -C "$source" show "HEAD:$file") "$tree/$file" || fail "$file is not HEAD's"
done

# The native program, as the README's "Building by hand" builds it.
(
  cd "$tree"
  env -u SOURCE_DATE_EPOCH cmake --preset app >"$out/configure.log" 2>&1 ||
    fail "cmake --preset app fails in the unpacked source: $(tail -30 "$out/configure.log")"
  cmake --build --preset app >"$out/build.log" 2>&1 ||
    fail "the build fails in the unpacked source: $(tail -30 "$out/build.log")"
)
program=$tree/build/app/ui/quillon-conf
[[ -x $program && $(file -b "$program") == ELF* ]] ||
  fail "the unpacked source built no program at $program"
epoch=$(git -C "$source" log -1 --format=%ct HEAD)
grep -qx -- "-- SOURCE_DATE_EPOCH of the build: $epoch" "$out/configure.log" ||
  fail "the build without git does not take the commit's time $epoch: $(grep SOURCE_DATE_EPOCH "$out/configure.log")"
rm -rf "$tree/build"
echo "PASS: $(basename "$archive") is HEAD and builds the program"
