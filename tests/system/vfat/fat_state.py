#!/usr/bin/env python3
"""What a FAT card image holds, read-only: the card a user gets back.

The image is checked by fsck.fat -n and read by mtools (mdir, mtype), two
FAT implementations other than the driver that wrote it. The outcome is what
boot.ini is (the old bytes, the new bytes, absent, other bytes, unreadable),
what the card carries that is harmless (the dirty flag of a card pulled while
mounted, lost clusters, a leftover temporary file of the writer, a wrong
free-cluster hint), and every other finding, each a problem.

    fat_state.py IMAGE [--old FILE] --new FILE   prints the state, one line
"""

import argparse
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field

TEMP_NAME = re.compile(r"^\.bootini-[0-9a-f]{16}\.tmp$")

# fsck.fat's lines that say nothing is wrong, or something a pulled card
# always or harmlessly has. Anything else it prints is a problem.
HARMLESS = [
    (re.compile(r"^fsck\.fat \d"), None),
    (re.compile(r"^Leaving filesystem unchanged\.$"), None),
    (re.compile(r"^.*: \d+ files, \d+/\d+ clusters$"), None),
    # Set on every mount, cleared on unmount: a pulled card has it.
    (re.compile(r"^Dirty bit is set\. Fs was not properly unmounted"), "dirty"),
    (re.compile(r"^ ?Automatically removing dirty bit\.$"), None),
    # Clusters marked used that no file reaches: room lost, no data.
    (re.compile(r"^Reclaimed \d+ unused clusters? \(\d+ bytes"), "lost clusters"),
    # FAT32's free count is a hint that drivers recompute.
    (re.compile(r"^Free cluster summary wrong"), "free count"),
    (re.compile(r"^\s*Auto-correcting\.$"), None),
    # The FAT is written as two copies, one after the other; a pull between
    # them leaves the first (the one every driver reads) and a stale second.
    (re.compile(r"^FATs differ but appear to be intact\.$"), "FAT copies differ"),
    (re.compile(r"^\s*Using first FAT\.$"), None),
]
# FAT32's backup boot sector differs in the dirty flag (offset 65) only.
BACKUP_HEADER = "There are differences between boot sector and its backup."
BACKUP_LINES = [
    re.compile(r"^This is mostly harmless\. Differences: \(offset:original/backup\)$"),
    re.compile(r"^\s*Not automatically fixing this\.$"),
]
BACKUP_DIRTY_FLAG = re.compile(r"^\s*65:0[01]/0[01]$")


@dataclass
class TCardState:
    # "old", "new", "absent", "other" or "unreadable".
    file: str
    # Harmless findings, sorted: "dirty", "lost clusters", "free count",
    # "temporary file".
    notes: list = field(default_factory=list)
    # Everything else, as the tools said it.
    problems: list = field(default_factory=list)

    def label(self):
        """One line: the file, then the problems or the notes."""
        if self.problems:
            return self.file + ", damaged: " + "; ".join(self.problems)
        shown = [note for note in self.notes if note != "dirty"]
        return self.file + (" + " + ", ".join(shown) if shown else "")

    def is_whole(self, allowed):
        """boot.ini is one of `allowed` and nothing is wrong but notes."""
        return self.file in allowed and not self.problems


def _run(argv):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null",
               LC_ALL="C")
    return subprocess.run(argv, capture_output=True, env=env, timeout=120)


def check_fsck(image):
    """(notes, problems) from fsck.fat -n."""
    result = _run(["fsck.fat", "-n", image])
    lines = result.stdout.decode(errors="replace").splitlines()
    lines += result.stderr.decode(errors="replace").splitlines()
    notes, problems = set(), []
    in_backup = False
    # fsck.fat names a file on a line of its own ("/BOOT.INI"), or two
    # ("/BOOT.INI  and", "/.bootini-....tmp") for what they share, then says
    # what is wrong on the indented lines after.
    current = []
    pairing = False
    for line in lines:
        if not line.strip():
            continue
        if line == BACKUP_HEADER:
            in_backup = True
            continue
        if in_backup:
            if any(p.match(line) for p in BACKUP_LINES):
                continue
            if BACKUP_DIRTY_FLAG.match(line):
                notes.add("dirty")
                continue
            if re.match(r"^\s*\d+:[0-9a-f]{2}/[0-9a-f]{2}$", line):
                problems.append("backup boot sector differs at " +
                                line.strip().split(":")[0])
                continue
            in_backup = False
        if line.startswith("/"):
            name = line.strip()
            pairing_next = name.endswith(" and")
            name = name[:-4].strip() if pairing_next else name
            current = current + [name] if pairing else [name]
            pairing = pairing_next
            continue
        if current and line.startswith(" "):
            # What only the writer's own leftover has is the writer's to
            # remove; anything that touches another file is damage.
            if all(TEMP_NAME.match(name.rsplit("/", 1)[-1].lower())
                   for name in current):
                notes.add("damaged temporary file")
            else:
                where = " and ".join(current)
                if not any(p.startswith(where + ":") for p in problems):
                    problems.append(where + ": " + line.strip())
            continue
        current = []
        for pattern, note in HARMLESS:
            if pattern.match(line):
                if note:
                    notes.add(note)
                break
        else:
            problems.append(line.strip())
    if result.returncode not in (0, 1):
        problems.append("fsck.fat ended with %d" % result.returncode)
    return notes, problems


def classify(image, old, new):
    """The TCardState of `image`; `old` is None where there was no file."""
    notes, problems = check_fsck(image)
    listing = _run(["mdir", "-b", "-a", "-i", image, "::/"])
    if listing.returncode != 0:
        problems.append("mdir failed: " +
                        listing.stderr.decode(errors="replace").strip())
        return TCardState("unreadable", sorted(notes), problems)
    names = []
    for line in listing.stdout.decode(errors="replace").splitlines():
        if line.startswith("::/"):
            names.append(line[3:])
    found = False
    for name in names:
        if name.lower() == "boot.ini":
            found = True
        elif TEMP_NAME.match(name):
            notes.add("temporary file")
        else:
            problems.append("unexpected file " + name)
    if not found:
        file = "absent"
    else:
        content = _run(["mtype", "-i", image, "::/boot.ini"])
        if content.returncode != 0:
            file = "unreadable"
        elif content.stdout == new:
            file = "new"
        elif old is not None and content.stdout == old:
            file = "old"
        else:
            file = "other"
    return TCardState(file, sorted(notes), problems)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("image")
    parser.add_argument("--old", help="the file boot.ini held before")
    parser.add_argument("--new", required=True, help="the file written")
    args = parser.parse_args(argv)
    old = open(args.old, "rb").read() if args.old else None
    new = open(args.new, "rb").read()
    state = classify(args.image, old, new)
    print(state.label())
    return 0 if state.is_whole({"old", "new"} if old else {"absent", "new"}) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
