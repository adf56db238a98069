#!/usr/bin/env python3
"""A FUSE file system for tests: a card that stores a folder's files, and,
with --lie, flips the first byte of every write that covers a whole page
while reporting success. It mounts with kernel_cache, so the kernel keeps
whole written pages and serves them again: a read-back that trusts the
page cache sees the bytes that were meant, not the ones stored.

    lying_card.py [--lie] BACKING_FOLDER MOUNT_POINT

Runs in the foreground until the mount point is unmounted.
"""

import errno
import os
import sys

# Debian names the module fusepy.
from fusepy import FUSE, FuseOSError, Operations

PAGE = 4096


class Card(Operations):
    def __init__(self, root, lie):
        self.root = root
        self.lie = lie

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size",
            "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
            "f_files", "f_ffree", "f_favail", "f_flag", "f_namemax")}

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_RDWR | os.O_CREAT | os.O_EXCL,
                       mode)

    def open(self, path, flags):
        return os.open(self._path(path), flags & ~os.O_APPEND)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        stored = data
        if self.lie and offset % PAGE == 0 and len(data) >= PAGE:
            stored = bytes([data[0] ^ 0x01]) + data[1:]
        os.pwrite(fh, stored, offset)
        return len(data)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def unlink(self, path):
        os.unlink(self._path(path))


def main(argv):
    lie = "--lie" in argv
    args = [arg for arg in argv if arg != "--lie"]
    if len(args) != 2:
        sys.exit(__doc__)
    FUSE(Card(os.path.abspath(args[0]), lie), args[1], foreground=True,
         nothreads=True, kernel_cache=True)


if __name__ == "__main__":
    main(sys.argv[1:])
