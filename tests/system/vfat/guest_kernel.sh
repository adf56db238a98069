#!/usr/bin/env bash
# Prints the folder that holds Debian's amd64 kernel (boot/vmlinuz-* and
# lib/modules/*), unpacked from its package into the user's cache: the
# guest's kernel is never installed on this machine. The version is the one
# that linux-image-amd64 names today; an older unpacked one stays usable when
# the archive cannot be reached.
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillon-conf
mkdir -p "$cache"

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

versioned_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }'
}

newest_cached() {
  find "$cache" -maxdepth 1 -type d -name 'linux-image-*' 2>/dev/null |
    sort -V | tail -n 1
}

package=$(versioned_package)
if [[ -z $package ]]; then
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q >&2 || true
  package=$(versioned_package)
fi
if [[ -n $package ]]; then
  version=$(apt-cache policy "$package" | awk '$1 == "Candidate:" { print $2 }')
  folder=$cache/${package}_${version}
  if [[ -d $folder ]]; then
    echo "$folder"
    exit 0
  fi
  work=$(mktemp -d "$cache/.${package}.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # apt's download user must be able to write there.
  chmod 0777 "$work"
  download() { (cd "$work" && apt-get download -q "$package=$version" >&2); }
  if ! download; then
    # Stale package lists name a version the archive no longer has.
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q >&2 || true
    version=$(apt-cache policy "$package" | awk '$1 == "Candidate:" { print $2 }')
    folder=$cache/${package}_${version}
    download || true
  fi
  deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
  if [[ -n $deb ]]; then
    dpkg-deb -x "$deb" "$work/root"
    # Another run may have unpacked the same version meanwhile.
    mv -T "$work/root" "$folder" 2>/dev/null || [[ -d $folder ]]
    echo "$folder"
    exit 0
  fi
fi
folder=$(newest_cached)
if [[ -n $folder ]]; then
  echo "guest_kernel.sh: the archive gave no kernel; using $folder" >&2
  echo "$folder"
  exit 0
fi
echo "guest_kernel.sh: cannot get Debian's kernel package (linux-image-amd64)" >&2
exit 1
