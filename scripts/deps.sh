#!/usr/bin/env bash
# Installs the Debian packages that the named purposes need, and only the
# missing ones. Sourced or run: scripts/deps.sh build test ...
set -euo pipefail

declare -A PACKAGES=(
  [build]="cmake ninja-build g++ pkg-config"
  [window]="qt6-base-dev libgl-dev fonts-liberation2"
  # The card tests: FAT through FUSE (fusefat, made by mkfs.vfat, read back
  # by mtools) and a FUSE card of their own (python3-fusepy). The window
  # manager test runs openbox. The accessibility unit test turns Qt's
  # accessibility on as a screen reader does (Qt's private headers). A
  # program still running when a wait of the X tests fails has its threads'
  # stacks recorded (gdb).
  [test]="libgtest-dev googletest libbenchmark-dev xvfb xauth xdotool xclip x11-utils imagemagick shellcheck libx11-dev fuse3 fusefat dosfstools mtools python3-fusepy openbox qt6-base-private-dev gdb"
  # The kernel's vfat driver in a test machine (tests/system/vfat): QEMU,
  # busybox for its initramfs, mtools and dosfstools for the cards and a
  # static C++ run-time for its program; fusefat and strace for the same
  # cards through FUSE. Its kernel is Debian's package, fetched and
  # unpacked by tests/system/vfat/guest_kernel.sh, not installed.
  [vfat]="qemu-system-x86 busybox-static dosfstools mtools python3 libstdc++-12-dev fuse3 fusefat strace"
  [fuzz]="clang-14 libfuzzer-14-dev libclang-rt-14-dev"
  [windows]="g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xclip file"
  [icon]="librsvg2-bin icoutils"
  [a11y]="at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi dbus-daemon metacity xvfb xdotool x11-utils xclip"
  # The .deb (cmake --workflow --preset deb): CPack computes its Depends
  # with dpkg-shlibdeps (dpkg-dev), which `file` and objdump (binutils) feed;
  # its tests validate the desktop entry and metainfo and start the program.
  [package]="dpkg-dev file binutils desktop-file-utils appstream xvfb xdotool x11-utils"
  [qt-source]="dpkg-dev"
  # scripts/check-reproducible.sh: clones, and lists and unpacks the archives.
  [reproducible]="git unzip binutils dpkg-dev"
  # The soak run of the suites that drive the real program, under load.
  [soak]="stress-ng util-linux"
)

wanted=()
for purpose in "$@"; do
  [[ -n "${PACKAGES[$purpose]+x}" ]] || { echo "deps.sh: unknown purpose '$purpose'" >&2; exit 2; }
  read -ra packages <<<"${PACKAGES[$purpose]}"
  wanted+=("${packages[@]}")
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
