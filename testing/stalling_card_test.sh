#!/usr/bin/env bash
# The stalling card itself (stalling_card.py): a read it stalls waits until
# the rule goes, while other names, listings and the same name's other
# operations go on; the rules change without a remount; a slow fsync
# takes its seconds; a stalled listing ends when the card is unmounted,
# and the card ends with it.
#
# usage: stalling_card_test.sh STALLING-CARD.py
set -euo pipefail
card_py=$(realpath "$1")

# shellcheck source=x_waits.sh
source "$(dirname "$0")/x_waits.sh"
need_tools fusermount cmp
[[ -e /dev/fuse ]] || fail "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || fail "fusepy is not installed (python3-fusepy)"

work=$(mktemp -d)
card=
reader=
cleanup() {
  set +e
  echo release >"$work/control"
  [[ -n $reader ]] && kill "$reader" 2>/dev/null
  fusermount -u -z "$work/mnt" 2>/dev/null
  [[ -n $card ]] && { kill "$card"; wait "$card"; } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/backing" "$work/mnt"
head -c 100000 /dev/urandom >"$work/backing/boot.ini"
echo other >"$work/backing/notes.txt"
# rules FILE-CONTENT: the card's rules from now on, replaced at once.
rules() { printf '%s\n' "$@" >"$work/control.new" && mv "$work/control.new" "$work/control"; }
rules release
/usr/bin/python3 "$card_py" "$work/backing" "$work/mnt" "$work/control" "$work/log" &
card=$!
mounted() { grep -q " $work/mnt " /proc/self/mountinfo; }
eventually 30 mounted || fail "the card did not mount"
logged() { grep -qx "$1" "$work/log" 2>/dev/null; }
runs() { kill -0 "$1" 2>/dev/null; }

# A stalled read: the reader waits in the card; the rest of the card answers.
rules "stall read *.ini"
cat "$work/mnt/boot.ini" >"$work/read" &
reader=$!
eventually 30 logged "stalled read /boot.ini" || fail "the read of boot.ini was not stalled"
[[ $(cat "$work/mnt/notes.txt") == other ]] || fail "another name was not read"
[[ $(ls "$work/mnt" | tr '\n' ' ') == "boot.ini notes.txt " ]] || fail "the listing did not go on: $(ls "$work/mnt")"
stat "$work/mnt/boot.ini" >/dev/null || fail "boot.ini's attributes did not go on"
runs "$reader" || fail "the stalled read ended before the release"
logged "released read /boot.ini" && fail "the read went on under its rule"
# Changed rules apply to the waiting read: a slow rule does not stall.
rules "slow read 600 *.txt"
eventually 30 logged "released read /boot.ini" || fail "the read stayed stalled once its rule was gone"
wait "$reader" || fail "the released read failed"
reader=
cmp "$work/backing/boot.ini" "$work/read" || fail "the released read gave other bytes"
echo "ok: a stalled read waits for its release; other names and operations go on"

# A slow fsync takes its seconds, then succeeds.
rules "slow fsync 1 boot.ini"
start=$(date +%s%N)
/usr/bin/python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDWR); os.fsync(fd)' \
  "$work/mnt/boot.ini" || fail "the slow fsync failed"
elapsed=$((($(date +%s%N) - start) / 1000000))
((elapsed >= 1000)) || fail "the slow fsync took $elapsed ms, not 1 s"
logged "slowed fsync /boot.ini" || fail "the fsync was not logged as slowed"
echo "ok: a slow fsync took $elapsed ms"

# A stalled flush (the close of a written file) holds the writer, which
# goes on at the release with the file whole.
rules "stall flush new.ini"
printf 'written' >"$work/mnt/new.ini" &
reader=$!
eventually 30 logged "stalled flush /new.ini" || fail "the flush was not stalled"
rules release
wait "$reader" || fail "the write failed once released"
reader=
[[ $(cat "$work/backing/new.ini") == written ]] || fail "the written file holds: $(cat "$work/backing/new.ini")"
echo "ok: a stalled flush holds the writer until the release"

# A stalled listing does not hold the unmount: it ends, and so does the card.
rules "stall opendir,readdir"
ls "$work/mnt" >/dev/null 2>&1 &
reader=$!
eventually 30 logged "stalled opendir /" || fail "the listing was not stalled"
fusermount -u -z "$work/mnt" || fail "the lazy unmount failed"
ended() { ! runs "$1"; }
eventually 30 ended "$reader" || fail "the stalled listing did not end with the unmount"
reader=
eventually 30 ended "$card" || fail "the card did not end once unmounted"
wait "$card" || fail "the card ended with status $?"
card=
echo "PASS: stalls, releases, slow operations and an unmount during a stall"
