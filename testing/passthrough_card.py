"""The card that the FUSE test cards extend: a file system that stores its
files in a folder and passes every call on to it, as an honest card does.

Every call that a card may hold goes through gate(OPERATION, PATH) first,
which lets it go at once here; the card that stalls (stalling_card.py)
holds it there, and the card that lies (lying_card.py) changes what a
write stores.
"""

import errno
import os

# Debian names the module fusepy.
from fusepy import FuseOSError, Operations


class PassthroughCard(Operations):
    use_ns = True  # times in nanoseconds, as os.utime takes them

    def __init__(self, root):
        self.root = root

    def gate(self, operation, path):
        """Called before `operation` on `path` goes on: no wait here."""

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        self.gate("getattr", path)
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size",
            "st_atime", "st_mtime", "st_ctime")}

    def opendir(self, path):
        self.gate("opendir", path)
        if not os.path.isdir(self._path(path)):
            raise FuseOSError(errno.ENOTDIR)
        return 0

    def readdir(self, path, fh):
        self.gate("readdir", path)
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

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        if times is None:
            os.utime(self._path(path))
        else:
            os.utime(self._path(path), ns=times)

    def create(self, path, mode, fi=None):
        self.gate("create", path)
        return os.open(self._path(path), os.O_RDWR | os.O_CREAT | os.O_EXCL,
                       mode)

    def open(self, path, flags):
        self.gate("open", path)
        return os.open(self._path(path), flags & ~os.O_APPEND)

    def read(self, path, size, offset, fh):
        self.gate("read", path)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        self.gate("write", path)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        self.gate("flush", path)
        return 0

    def fsync(self, path, datasync, fh):
        self.gate("fsync", path)
        os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        self.gate("fsync", path)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def rename(self, old, new):
        self.gate("rename", new)
        os.rename(self._path(old), self._path(new))

    def unlink(self, path):
        self.gate("unlink", path)
        os.unlink(self._path(path))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def symlink(self, target, source):
        os.symlink(source, self._path(target))

    def readlink(self, path):
        return os.readlink(self._path(path))
