#!/usr/bin/env python3
"""fat_state.py on small cards made by mkfs.fat and mtools, each changed
the way a pulled card can be: one table of cases, each a card and what it
must read as."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import fat_state

OLD = b"old boot.ini\r\n" * 20
NEW = b"new boot.ini\r\n" * 300  # Three clusters of 2 KiB.
TEMP = ".bootini-0123456789abcdef.tmp"


class TCard:
    """A fresh FAT card image with boot.ini on it, and the edits a test
    makes to its boot sector, FAT and root folder."""

    def __init__(self, folder, fat=16, content=OLD, extra=()):
        self.path = os.path.join(folder, "card%d.img" % fat)
        with open(self.path, "wb") as f:
            f.truncate((300 if fat == 32 else 16) << 20)
        subprocess.run(["mkfs.fat", "-F", str(fat), "-s", "4", self.path],
                       check=True, capture_output=True)
        for name, data in ([("boot.ini", content)] if content else []) + list(extra):
            source = os.path.join(folder, "source")
            with open(source, "wb") as f:
                f.write(data)
            subprocess.run(["mcopy", "-i", self.path, source, "::/" + name],
                           check=True, capture_output=True,
                           env=dict(os.environ, MTOOLSRC="/dev/null"))
        boot = self.read(0, 512)
        self.sector, self.per_cluster, self.reserved, self.fats = \
            struct.unpack_from("<HBHB", boot, 11)
        self.fat32 = fat == 32
        fat_sectors = struct.unpack_from("<H", boot, 22)[0]
        if self.fat32:
            fat_sectors = struct.unpack_from("<I", boot, 36)[0]
        self.fat_bytes = fat_sectors * self.sector
        self.fat_at = self.reserved * self.sector
        root = self.fat_at + self.fats * self.fat_bytes
        if self.fat32:
            root_cluster = struct.unpack_from("<I", boot, 44)[0]
            # The root folder's first cluster: fine for these few files.
            root += (root_cluster - 2) * self.per_cluster * self.sector
        self.root_at = root

    def read(self, offset, size):
        with open(self.path, "rb") as f:
            f.seek(offset)
            return f.read(size)

    def write(self, offset, data):
        with open(self.path, "r+b") as f:
            f.seek(offset)
            f.write(data)

    def entry(self, short_name):
        """The offset of the short entry named like "BOOT    INI"."""
        for i in range(64):
            at = self.root_at + 32 * i
            if self.read(at, 11) == short_name.encode():
                return at
        raise KeyError(short_name)

    def temp_entry(self):
        for i in range(64):
            at = self.root_at + 32 * i
            raw = self.read(at, 12)
            if raw[0] not in (0, 0xE5) and raw[11] != 0x0F and raw[:6] == b"BOOTIN":
                return at
        raise KeyError("temporary file")

    def start_cluster(self, entry):
        low = struct.unpack("<H", self.read(entry + 26, 2))[0]
        high = struct.unpack("<H", self.read(entry + 20, 2))[0]
        return high << 16 | low

    def set_start_cluster(self, entry, cluster):
        self.write(entry + 26, struct.pack("<H", cluster & 0xFFFF))
        self.write(entry + 20, struct.pack("<H", cluster >> 16))

    def set_fat(self, cluster, value, copies=None):
        width = 4 if self.fat32 else 2
        for copy in copies if copies is not None else range(self.fats):
            self.write(self.fat_at + copy * self.fat_bytes + width * cluster,
                       struct.pack("<I" if self.fat32 else "<H", value))


# Each case: a name, how to make the card from a folder, the file it must
# read as, and the notes it must carry; None for notes: damaged (a problem).
def dirty(card):
    card.write(0x41 if card.fat32 else 0x25, b"\x01")


def free_in_chain(card):
    card.set_fat(card.start_cluster(card.entry("BOOT    INI")), 0)


def short_chain(card):
    entry = card.entry("BOOT    INI")
    card.write(entry + 28, struct.pack("<I", 5 * 2048))


def lost_cluster(card):
    card.set_fat(500, 0xFFFFFFF if card.fat32 else 0xFFFF)


def stale_second_fat(card):
    card.set_fat(card.start_cluster(card.entry("BOOT    INI")), 0, copies=[1])


def damaged_temp(card):
    card.set_fat(card.start_cluster(card.temp_entry()), 0)


def shared_cluster(card):
    card.set_start_cluster(card.temp_entry(),
                           card.start_cluster(card.entry("BOOT    INI")))


def backup_label(card):
    card.write(6 * 512 + 0x47, b"X")  # The backup's volume label.


CASES = [
    ("old file", dict(), None, "old", []),
    ("new file", dict(content=NEW), None, "new", []),
    ("no file", dict(content=None), None, "absent", []),
    ("other bytes", dict(content=OLD[:-1]), None, "other", []),
    ("dirty FAT16", dict(), dirty, "old", ["dirty"]),
    ("dirty FAT32", dict(fat=32), dirty, "old", ["dirty"]),
    ("FAT32 backup differs elsewhere", dict(fat=32), backup_label, "old", None),
    ("lost cluster", dict(), lost_cluster, "old", ["lost clusters"]),
    ("free cluster in boot.ini", dict(), free_in_chain, None, None),
    ("size past the chain", dict(), short_chain, None, None),
    ("second FAT stale", dict(), stale_second_fat, "old", ["FAT copies differ"]),
    ("leftover temporary file", dict(extra=[(TEMP, NEW)]), None, "old",
     ["temporary file"]),
    ("damaged temporary file", dict(extra=[(TEMP, NEW)]), damaged_temp, "old",
     ["damaged temporary file", "lost clusters", "temporary file"]),
    ("temporary file sharing boot.ini's clusters",
     dict(content=NEW, extra=[(TEMP, NEW)]), shared_cluster, "new", None),
    ("another file", dict(extra=[("notes.txt", b"x")]), None, "old", None),
]


class ClassifyTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fat-state-")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_cases(self):
        for name, options, change, file, notes in CASES:
            with self.subTest(name):
                card = TCard(self.folder, **options)
                if change:
                    change(card)
                state = fat_state.classify(card.path, OLD, NEW)
                if file is not None:
                    self.assertEqual(file, state.file, state.label())
                if notes is None:
                    self.assertTrue(state.problems, state.label())
                    self.assertFalse(state.is_whole({"old", "new"}))
                else:
                    self.assertEqual([], state.problems)
                    self.assertEqual(sorted(notes), state.notes)

    def test_a_new_file_needs_no_old_one(self):
        card = TCard(self.folder, content=None)
        self.assertTrue(fat_state.classify(card.path, None, NEW)
                        .is_whole({"absent", "new"}))

    def test_command_line_fails_on_damage(self):
        card = TCard(self.folder)
        free_in_chain(card)
        for name, data in (("old", OLD), ("new", NEW)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        result = subprocess.run(
            ["python3", fat_state.__file__, card.path,
             "--old", os.path.join(self.folder, "old"),
             "--new", os.path.join(self.folder, "new")],
            capture_output=True, text=True)
        self.assertEqual(1, result.returncode)
        self.assertIn("Contains a free cluster", result.stdout)


if __name__ == "__main__":
    unittest.main()
