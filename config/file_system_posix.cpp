// POSIX file calls. Every call retries EINTR, as the signal is not a failure
// of the step.

#include "config/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillon {

namespace {

// A link longer than this is no link the file system could have stored.
constexpr std::size_t kMaxLinkLength = std::size_t{1} << 20;
// Enough for every piece of a boot.ini in one call.
constexpr int kMaxPieces = 64;

template <typename Call>
int RetryEintr(Call call) {
  for (;;) {
    if (call() >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::kRegular;
  if (S_ISDIR(mode)) return TFileKind::kDirectory;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TFileKind::kDevice;
  if (S_ISFIFO(mode)) return TFileKind::kPipe;
  if (S_ISSOCK(mode)) return TFileKind::kSocket;
  return TFileKind::kOther;
}

TFileStatus StatusOf(const struct stat& st) {
  TFileStatus status;
  status.kind = KindOf(st.st_mode);
  status.permissions = st.st_mode & 07777;
  status.owner = st.st_uid;
  if (S_ISREG(st.st_mode)) status.size = static_cast<std::uint64_t>(st.st_size);
  return status;
}

class TPosixFileSystem final : public TFileSystem {
 public:
  int ReadLink(const std::filesystem::path& path, bool* isLink,
               std::filesystem::path* target) override {
    *isLink = false;
    // Sized by the result, not by lstat: a link can change in between.
    for (std::string buffer(256, '\0'); buffer.size() <= kMaxLinkLength;
         buffer.resize(buffer.size() * 2)) {
      const ssize_t length =
          ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (length < 0) {
        // EINVAL: no link; ENOENT: nothing there, a new file.
        return errno == EINVAL || errno == ENOENT ? 0 : errno;
      }
      if (static_cast<std::size_t>(length) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(length));
        *target = buffer;
        *isLink = true;
        return 0;
      }
    }
    return ENAMETOOLONG;
  }

  int Status(const std::filesystem::path& path, TFileStatus* status) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      *status = {};
      return 0;
    }
    *status = StatusOf(st);
    return 0;
  }

  int CheckWritable(const std::filesystem::path& path) override {
    // The effective ids decide, as they would for an open().
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0
                                                                      : errno;
  }

  int ListFolder(const std::filesystem::path& folder,
                 std::vector<std::filesystem::path>* names) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return errno;
    int error = 0;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    ::closedir(dir);
    return error;
  }

  int CreateNew(const std::filesystem::path& path,
                TFileHandle* handle) override {
    int fd = -1;
    int error = RetryEintr([&] {
      fd = ::open(path.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      return fd;
    });
    if (error != 0) return error;
    // The lock tells other writers' clean-up that this file is alive. A
    // file system without locks is left without: no clean-up can lock it
    // either, so none removes it.
    RetryEintr([&] { return ::flock(fd, LOCK_EX); });
    // A clean-up may have taken the file between the open and the lock;
    // then another name is tried.
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !SameFile(opened, named)) {
      ::close(fd);
      return EEXIST;
    }
    *handle = fd;
    return 0;
  }

  int Write(TFileHandle handle, std::span<const std::string_view> pieces,
            std::size_t* written) override {
    iovec vectors[kMaxPieces];
    int count = 0;
    for (std::string_view piece : pieces) {
      if (count == kMaxPieces) break;
      vectors[count].iov_base = const_cast<char*>(piece.data());
      vectors[count].iov_len = piece.size();
      ++count;
    }
    ssize_t stored = -1;
    int error = RetryEintr([&] {
      stored = ::writev(static_cast<int>(handle), vectors, count);
      return stored;
    });
    *written = error == 0 ? static_cast<std::size_t>(stored) : 0;
    return error;
  }

  int SetPermissions(TFileHandle handle, std::uint32_t permissions) override {
    // Asked first: a file system that cannot hold modes may refuse the
    // change even when there is nothing to change.
    struct stat st;
    if (::fstat(static_cast<int>(handle), &st) == 0 &&
        (st.st_mode & 07777) == permissions) {
      return 0;
    }
    return RetryEintr([&] {
      return ::fchmod(static_cast<int>(handle),
                      static_cast<mode_t>(permissions));
    });
  }

  int Sync(TFileHandle handle) override {
    return RetryEintr([&] { return ::fsync(static_cast<int>(handle)); });
  }

  int OpenUncached(const std::filesystem::path& path,
                   TFileHandle* reader) override {
    int fd = -1;
    int error = RetryEintr([&] {
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      return fd;
    });
    if (error != 0) return error;
    // The pages are clean after the flush, so they can all go: the reads
    // that follow must ask the medium.
    error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (error != 0) {
      ::close(fd);
      return error;
    }
    *reader = fd;
    return 0;
  }

  int OpenForReading(const std::filesystem::path& path, TFileHandle* reader,
                     TFileStatus* status) override {
    int fd = -1;
    // Nothing waits: O_NONBLOCK opens a pipe without a writer, and a serial
    // line without its carrier; O_NOCTTY keeps a terminal from becoming
    // ours.
    int error = RetryEintr([&] {
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      return fd;
    });
    if (error == ENXIO || error == ENODEV) {
      // A socket cannot be opened at all, nor a device without its driver
      // or hardware: still no file, and said so.
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *status = StatusOf(st);
        return 0;
      }
    }
    if (error != 0) return error;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      error = errno;
      ::close(fd);
      return error;
    }
    *status = StatusOf(st);
    if (status->kind != TFileKind::kRegular) {
      ::close(fd);
      return 0;
    }
    // A regular file is read as any other: some file systems pass the flag
    // on to their reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = errno;
      ::close(fd);
      return error;
    }
    *reader = fd;
    return 0;
  }

  int Read(TFileHandle reader, std::uint64_t offset, char* data,
           std::size_t size, std::size_t* read) override {
    ssize_t count = -1;
    int error = RetryEintr([&] {
      count = ::pread(static_cast<int>(reader), data, size,
                      static_cast<off_t>(offset));
      return count;
    });
    *read = error == 0 ? static_cast<std::size_t>(count) : 0;
    return error;
  }

  int Rename(TFileHandle /*handle*/, const std::filesystem::path& from,
             const std::filesystem::path& to, bool /*replacing*/) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Close(TFileHandle handle) override {
    // Not retried: after EINTR the descriptor is already gone on Linux.
    return ::close(static_cast<int>(handle)) == 0 ? 0 : errno;
  }

  int Hold(const std::filesystem::path& path, TFileHandle* holder) override {
    // A descriptor keeps the inode, and so its clusters, alive past the
    // rename that takes its name: on vfat the old file is freed when its
    // last reference goes, and its clusters must not be free on the card
    // while the name there still points at them. O_PATH needs no right to
    // read the file and opens nothing on it.
#ifdef O_PATH
    constexpr int kHoldFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
#else
    constexpr int kHoldFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
#endif
    int fd = -1;
    int error = RetryEintr([&] {
      fd = ::open(path.c_str(), kHoldFlags);
      return fd;
    });
    if (error != 0) return error;
    *holder = fd;
    return 0;
  }

  int Release(TFileHandle holder) override { return Close(holder); }

  int SyncFolder(const std::filesystem::path& folder) override {
    int fd = -1;
    int error = RetryEintr([&] {
      fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      return fd;
    });
    if (error != 0) return error;
    error = RetryEintr([&] { return ::fsync(fd); });
    // Some file systems cannot flush a folder; their renames are as durable
    // as they get.
    if (error == EINVAL || error == ENOTSUP) error = 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
  }

  int Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  int RemoveAbandoned(const std::filesystem::path& path) override {
    // Non-blocking, so that a pipe planted under the name cannot hang us.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened, named;
    int error = 0;
    if (::fstat(fd, &opened) != 0) {
      error = errno;
    } else if (!S_ISREG(opened.st_mode)) {
      error = EACCES;
    } else if ((error = RetryEintr(
                    [&] { return ::flock(fd, LOCK_EX | LOCK_NB); })) != 0) {
      // EWOULDBLOCK: its writer is alive.
    } else if (::lstat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
      error = ENOENT;  // Someone else removed or replaced it meanwhile.
    } else if (::unlink(path.c_str()) != 0) {
      error = errno;
    }
    ::close(fd);
    return error;
  }
};

}  // namespace

TFileSystem& RealFileSystem() {
  static TPosixFileSystem instance;
  return instance;
}

int AccessDeniedCode() { return EACCES; }
int IsFolderCode() { return EISDIR; }
int FileExistsCode() { return EEXIST; }
int DiskFullCode() { return ENOSPC; }
int LinkLoopCode() { return ELOOP; }
int BadDataCode() { return EIO; }

bool MayFollowLink(const TFileStatus& link, const TFileStatus& folder) {
  constexpr std::uint32_t kShared = S_ISVTX | S_IWOTH;
  if ((folder.permissions & kShared) != kShared) return true;
  return link.owner == ::geteuid() || link.owner == folder.owner;
}

std::uint32_t ReplacementPermissions(std::uint32_t replaced) {
  return replaced & 07777;
}

bool IsPermissionsUnsupportedCode(int code) {
  return code == ENOSYS || code == EPERM || code == ENOTSUP ||
         code == EOPNOTSUPP;
}

}  // namespace quillon
