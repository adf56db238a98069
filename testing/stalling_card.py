#!/usr/bin/env python3
"""A FUSE file system for tests: a card that stores a folder's files and
whose operations can be made slow, or stall until released, while it is
mounted, as a failing card reader does.

    stalling_card.py BACKING_FOLDER MOUNT_POINT CONTROL_FILE [LOG_FILE]

CONTROL_FILE (outside the mount) holds the rules, one a line; the card
reads it again whenever it changes, so a test rewrites it (write a copy,
rename it over) to change what the card does:

    stall OPERATION [GLOB]         the operation waits until no rule stalls
                                   it any more
    slow OPERATION SECONDS [GLOB]  the operation first waits SECONDS (less,
                                   if the rule goes meanwhile)
    release                        (or an empty file) nothing is slowed

OPERATION is one of open, create, read, write, flush, fsync, opendir,
readdir, getattr, rename, unlink, or several joined by commas; GLOB (all
names by default) matches the name the operation is on (a file's or a
folder's, without its folder; "/" for the card's root). A rule that stalls
also stalls an operation already waiting under a slow one.

LOG_FILE (CONTROL_FILE.log by default) gets a line for every operation
above but getattr, as "called OPERATION PATH", and for each one that the
rules hold, "stalled OPERATION PATH" or "slowed OPERATION PATH", then
"released OPERATION PATH" when it goes on: a test reads it to know that
the card was listed, or holds an operation now.

A stalled operation goes on as soon as the mount point is gone (a lazy
unmount, "fusermount -u -z", or the card's own end on SIGTERM): unmounting
never waits for a stall. Runs in the foreground until unmounted.
"""

import ctypes
import fnmatch
import os
import sys
import threading
import time

# Debian names the module fusepy.
import fusepy
from fusepy import FUSE

from passthrough_card import PassthroughCard

OPERATIONS = {"open", "create", "read", "write", "flush", "fsync", "opendir",
              "readdir", "getattr", "rename", "unlink"}
POLL = 0.05


class Rules:
    """The control file's rules, read again when the file changes."""

    def __init__(self, path):
        self.path = path
        self.stamp = None
        self.rules = []
        self.lock = threading.Lock()

    def _load(self):
        try:
            st = os.stat(self.path)
            stamp = (st.st_ino, st.st_mtime_ns, st.st_size)
        except FileNotFoundError:
            stamp = None
        if stamp == self.stamp:
            return
        rules = []
        if stamp is not None:
            with open(self.path) as f:
                lines = f.read().splitlines()
            for number, line in enumerate(lines, 1):
                words = line.split()
                if not words or words[0] == "release" or words[0][0] == "#":
                    continue
                rules.append(self._parse(words, number))
        self.stamp, self.rules = stamp, rules

    def _parse(self, words, number):
        def bad(why):
            sys.exit("stalling_card.py: %s line %d: %s: %s"
                     % (self.path, number, why, " ".join(words)))
        kind = words[0]
        if kind not in ("stall", "slow") or len(words) < 2:
            bad("not a rule")
        operations = set(words[1].split(","))
        if not operations <= OPERATIONS:
            bad("unknown operation")
        rest = words[2:]
        seconds = None
        if kind == "slow":
            if not rest:
                bad("no seconds")
            try:
                seconds = float(rest[0])
            except ValueError:
                bad("not seconds")
            rest = rest[1:]
        glob = rest[0] if rest else "*"
        return (kind, operations, seconds, glob)

    def matching(self, operation, name):
        """The (kind, seconds) of each rule for `operation` on `name`."""
        with self.lock:
            self._load()
            return [(kind, seconds) for kind, operations, seconds, glob
                    in self.rules
                    if operation in operations and fnmatch.fnmatch(name, glob)]


class Card(PassthroughCard):
    def __init__(self, root, mount_point, rules, log):
        super().__init__(root)
        self.mount_point = os.path.realpath(mount_point)
        self.rules = rules
        self.log_path = log
        self.log_lock = threading.Lock()
        self.fuse = None

    def init(self, path):
        # The handle for fuse_exited(): true once SIGTERM ends the card.
        self.fuse = fusepy._libfuse.fuse_get_context().contents.fuse

    def _log(self, what, operation, path):
        with self.log_lock, open(self.log_path, "a") as f:
            f.write("%s %s %s\n" % (what, operation, path))

    def mounted(self):
        """True while the mount point is in this namespace's mounts."""
        with open("/proc/self/mountinfo") as f:
            return any(line.split()[4] == self.mount_point for line in f)

    def _going_on(self):
        """False once the card ends (SIGTERM) or its mount point is gone."""
        if self.fuse is not None and fusepy._libfuse.fuse_exited(
                ctypes.c_void_p(self.fuse)):
            return False
        return self.mounted()

    def gate(self, operation, path):
        """Holds `operation` on `path` as long as the rules say."""
        name = os.path.basename(path) or "/"
        if operation != "getattr":
            self._log("called", operation, path)
        rules = self.rules.matching(operation, name)
        if not rules:
            return
        stalled = any(kind == "stall" for kind, _ in rules)
        self._log("stalled" if stalled else "slowed", operation, path)
        start = time.monotonic()
        while self._going_on():
            rules = self.rules.matching(operation, name)
            if any(kind == "stall" for kind, _ in rules):
                pass
            elif not rules or time.monotonic() - start >= max(
                    seconds for _, seconds in rules):
                break
            time.sleep(POLL)
        self._log("released", operation, path)


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    backing, mount_point, control = argv[:3]
    log = argv[3] if len(argv) == 4 else control + ".log"
    rules = Rules(os.path.abspath(control))
    rules.matching("read", "")  # a bad control file fails before mounting
    card = Card(os.path.abspath(backing), mount_point, rules,
                os.path.abspath(log))
    # Threads: an operation that stalls holds no other (a listing goes on
    # while a read waits, and so does the unmount).
    try:
        FUSE(card, mount_point, foreground=True, nothreads=False)
    except RuntimeError:
        # The kernel ends the connection of an unmounted card at times with
        # ECONNABORTED, which libfuse reports as a failure: it is the end.
        if card.mounted():
            raise


if __name__ == "__main__":
    main(sys.argv[1:])
