#!/usr/bin/env bash
# CPack refuses to write the .deb when a tool that computes its Depends is
# missing: with `file`, then dpkg-shlibdeps, left out of PATH, cpack fails,
# names the tool and the command that installs it, and leaves no .deb.
# Usage: deb_tools_test.sh CPACK BUILD_DIR OUT
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
cpack=$1 build=$2 out=$3

rm -rf "$out"
# A folder standing for PATH: a link to each program PATH finds, but `$2`.
path_without() {
  local bin=$1 left_out=$2 dir program name
  local -A found=()
  local programs=()
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    for program in "$dir"/*; do
      name=${program##*/}
      [[ $name != "$left_out" && -z ${found[$name]+x} && -f $program && -x $program ]] || continue
      found[$name]=1
      programs+=("$program")
    done
  done
  mkdir -p "$bin"
  ln -s -t "$bin" "${programs[@]}"
}

for tool in file dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is not installed, so its absence proves nothing"
  bin=$out/$tool/bin
  path_without "$bin" "$tool"
  ! PATH=$bin command -v "$tool" >/dev/null || fail "$tool is still on the test's PATH"
  status=0
  PATH=$bin "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out/$tool" \
    >"$out/$tool/cpack.log" 2>&1 || status=$?
  log=$(tr -s ' \n' ' ' <"$out/$tool/cpack.log")
  [[ $status != 0 ]] || fail "cpack without $tool exits 0: $log"
  [[ $log == *"\`$tool\`, which is not on the PATH"* && $log == *"scripts/deps.sh package"* ]] ||
    fail "cpack without $tool does not say what is missing and how to install it: $log"
  debs=$(find "$out/$tool" -name '*.deb')
  [[ -z $debs ]] || fail "cpack without $tool left a package: $debs"
  echo "without $tool: cpack exits $status and says: $(grep -o "The .deb's.*" <<<"$log")"
done
