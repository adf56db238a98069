#!/usr/bin/env python3
"""What a card written through fusefat holds if it is pulled at any point of
one WriteBootIni: the in-order states of the card image.

fusefat (FUSE, `-o rw+`) writes the image with plain write() calls and never
flushes it, so the order in which they reach a real card is the host's
writeback's, not fusefat's: only the in-order states (the first k writes,
k = 0..N, as fusefat made them) are built, which is the kindest order a card
can get. The writes are taken from strace. After WriteBootIni returns, a
marker file is created through the mount; the writes before it are the
state after return.

Prints, per case, the states and their classes (fat_state.py), and exits 1
only when the measurement itself fails or the state after return does not
hold the new file whole: fusefat's rename is several separate writes, and
states without boot.ini are what this measures, not a failure.
"""

import argparse
import ast
import os
import re
import shutil
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import crash_states  # noqa: E402
import fat_state  # noqa: E402

CASES = [case for case in crash_states.CASES
         if case.name in ("fat12-2k", "fat16-2k", "fat16-32k", "fat32-2k",
                          "fat32-2k-new")]
MARKER = "returned.txt"
SYSCALL = re.compile(r'^\d+ +(\w+)\((\d+), (?:"((?:\\x[0-9a-f]{2})*)"|[^,]*)'
                     r'(?:, (-?\d+))?(?:, (\w+))?.*\) += (-?\d+)')


def mounted(point):
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == str(point) for line in mounts)


def wait_for(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.02)


def image_writes(trace, image_fd):
    """(offset, bytes) of each write to the image, in order, from strace."""
    writes, position = [], 0
    for line in trace.splitlines():
        match = SYSCALL.match(line)
        if not match or int(match.group(2)) != image_fd:
            continue
        call, data, number, whence, result = (
            match.group(1), match.group(3), match.group(4), match.group(5),
            int(match.group(6)))
        if result < 0:
            continue
        if call == "lseek":
            if whence != "SEEK_SET":
                raise RuntimeError("unexpected seek: " + line)
            position = result
        elif call == "read":
            position += result
        elif call == "write":
            payload = ast.literal_eval('b"' + data + '"')[:result]
            writes.append((position, payload))
            position += result
        elif call == "pwrite64":
            offset = int(re.search(r", (\d+)\) += ", line).group(1))
            writes.append((offset, ast.literal_eval('b"' + data + '"')[:result]))
    return writes


def measure(case, guest, work, old, new):
    base = work / (case.name + "-before.img")
    crash_states.make_card(case, base, old)
    card = work / (case.name + ".img")
    crash_states.run(["cp", "--sparse=always", str(base), str(card)])
    point = work / (case.name + "-mnt")
    point.mkdir()
    trace_path = work / (case.name + ".trace")
    daemon = subprocess.Popen(
        ["strace", "-f", "-o", str(trace_path), "-s", "1048576", "-xx",
         "-e", "trace=openat,lseek,read,write,pread64,pwrite64",
         "fusefat", "-f", "-s", "-o", "rw+", str(card), str(point)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: mounted(point), "fusefat to mount")
        subprocess.run([guest, "write", str(point / "boot.ini")], check=True,
                       capture_output=True, timeout=300)
        (point / MARKER).write_bytes(b"x")
    finally:
        subprocess.run(["fusermount", "-u", str(point)], capture_output=True)
        try:
            daemon.wait(timeout=60)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()
    trace = trace_path.read_text(errors="replace")
    opened = re.search(r'openat\(AT_FDCWD, "%s", O_RDWR\) = (\d+)'
                       % "".join("\\\\x%02x" % b for b in str(card).encode()),
                       trace)
    if not opened:
        raise RuntimeError("no open of the image in the trace")
    writes = image_writes(trace[opened.start():], int(opened.group(1)))
    # The marker's own writes carry its long name (UTF-16).
    returned = next((i for i, (_, data) in enumerate(writes)
                     if "returned".encode("utf-16-le")[:10] in data), None)
    if returned is None:
        raise RuntimeError("the marker's writes are not in the trace")
    writes = writes[:returned]

    # One copy of the card; between states only what the writes touch is
    # set back.
    work_card = work / (case.name + "-state.img")
    crash_states.run(["cp", "--sparse=always", str(base), str(work_card)])
    with open(base, "rb") as f:
        before = []
        for offset, data in writes:
            f.seek(offset)
            before.append((offset, f.read(len(data))))
    states = Counter()
    lost = 0
    allowed = {"old", "new"} if case.replacing else {"absent", "new"}
    state = None
    for k in range(len(writes) + 1):
        with open(work_card, "r+b") as f:
            for offset, data in before + writes[:k]:
                f.seek(offset)
                f.write(data)
        state = fat_state.classify(str(work_card),
                                   old if case.replacing else None, new)
        states[state.label()] += 1
        lost += state.file not in allowed
    print("%s: %d writes; in order: %d states, %d without a whole boot.ini: %s"
          % (case.name, len(writes), len(writes) + 1, lost,
             ", ".join("%s %d" % item for item in sorted(states.items()))))
    print("  after return: " + state.label())
    return state.is_whole({"new"})


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--guest", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    old = crash_states.run([args.guest, "print", "old"]).stdout
    new = crash_states.run([args.guest, "print", "new"]).stdout
    ok = True
    for case in CASES:
        ok &= measure(case, args.guest, work, old, new)
    return 0 if ok else 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (RuntimeError, OSError, subprocess.CalledProcessError) as error:
        print("fusefat_states.py: %s" % error)
        sys.exit(1)
