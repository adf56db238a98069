#!/usr/bin/env bash
# Installs the Debian packages that the named purposes need, and only the
# missing ones. Sourced or run: scripts/deps.sh build test ...
set -euo pipefail

declare -A PACKAGES=(
  [build]="cmake ninja-build g++ pkg-config"
  [window]="qt6-base-dev libgl-dev fonts-liberation2"
  [test]="libgtest-dev googletest libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick libx11-dev openbox"
  [windows]="g++-mingw-w64-x86-64-posix wine wine64"
  [icon]="librsvg2-bin"
  [package]="desktop-file-utils appstream dpkg-dev file xvfb xdotool x11-utils"
)

wanted=()
for purpose in "$@"; do
  [[ -n "${PACKAGES[$purpose]+x}" ]] || { echo "deps.sh: unknown purpose '$purpose'" >&2; exit 2; }
  wanted+=(${PACKAGES[$purpose]})
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps.sh: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
