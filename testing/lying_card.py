#!/usr/bin/env python3
"""A FUSE file system for tests: a card that stores a folder's files, and,
with --lie, flips the first byte of every write that covers a whole page
while reporting success. It mounts with kernel_cache, so the kernel keeps
whole written pages and serves them again: a read-back that trusts the
page cache sees the bytes that were meant, not the ones stored.

    lying_card.py [--lie] BACKING_FOLDER MOUNT_POINT

Runs in the foreground until the mount point is unmounted.
"""

import os
import sys

# Debian names the module fusepy.
from fusepy import FUSE

from passthrough_card import PassthroughCard

PAGE = 4096


class Card(PassthroughCard):
    def __init__(self, root, lie):
        super().__init__(root)
        self.lie = lie

    def write(self, path, data, offset, fh):
        if self.lie and offset % PAGE == 0 and len(data) >= PAGE:
            data = bytes([data[0] ^ 0x01]) + data[1:]
        return super().write(path, data, offset, fh)


def main(argv):
    lie = "--lie" in argv
    args = [arg for arg in argv if arg != "--lie"]
    if len(args) != 2:
        sys.exit(__doc__)
    FUSE(Card(os.path.abspath(args[0]), lie), args[1], foreground=True,
         nothreads=True, kernel_cache=True)


if __name__ == "__main__":
    main(sys.argv[1:])
