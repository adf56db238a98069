// POSIX file calls. Every call retries EINTR, as the signal is not a failure
// of the step.

#include "config/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillon {

namespace {

// Linux's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

template <typename Call>
int RetryEintr(Call call) {
  for (;;) {
    if (call() >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

class TPosixFileSystem final : public TFileSystem {
 public:
  int ResolveLinks(const std::filesystem::path& path,
                   std::filesystem::path* resolved) override {
    std::filesystem::path current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
      struct stat st;
      if (::lstat(current.c_str(), &st) != 0) {
        if (errno == ENOENT) break;  // A dangling link names a new file.
        return errno;
      }
      if (!S_ISLNK(st.st_mode)) break;
      std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
      ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
      if (length < 0) return errno;
      // A link that grew between lstat and readlink: look again.
      if (static_cast<std::size_t>(length) >= target.size()) continue;
      target.resize(static_cast<std::size_t>(length));
      std::filesystem::path next(target);
      current = next.is_absolute() ? next : current.parent_path() / next;
      if (hops == kMaxLinks) return ELOOP;
    }
    *resolved = current;
    return 0;
  }

  int Status(const std::filesystem::path& path, TFileStatus* status) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      *status = {};
      return 0;
    }
    status->kind = S_ISREG(st.st_mode)   ? TFileKind::kRegular
                   : S_ISDIR(st.st_mode) ? TFileKind::kDirectory
                                         : TFileKind::kOther;
    status->permissions = st.st_mode & 07777;
    return 0;
  }

  int CheckWritable(const std::filesystem::path& path) override {
    // The effective ids decide, as they would for an open().
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0
                                                                      : errno;
  }

  int CreateNew(const std::filesystem::path& path,
                TFileHandle* handle) override {
    int fd = -1;
    int error = RetryEintr([&] {
      fd = ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      return fd;
    });
    if (error == 0) *handle = fd;
    return error;
  }

  int Write(TFileHandle handle, const char* data, std::size_t size,
            std::size_t* written) override {
    ssize_t count = -1;
    int error = RetryEintr([&] {
      count = ::write(static_cast<int>(handle), data, size);
      return count;
    });
    *written = error == 0 ? static_cast<std::size_t>(count) : 0;
    return error;
  }

  int SetPermissions(TFileHandle handle, std::uint32_t permissions) override {
    return RetryEintr([&] {
      return ::fchmod(static_cast<int>(handle),
                      static_cast<mode_t>(permissions));
    });
  }

  int Sync(TFileHandle handle) override {
    return RetryEintr([&] { return ::fsync(static_cast<int>(handle)); });
  }

  int Close(TFileHandle handle) override {
    // Not retried: after EINTR the descriptor is already gone on Linux.
    return ::close(static_cast<int>(handle)) == 0 ? 0 : errno;
  }

  int Rename(const std::filesystem::path& from,
             const std::filesystem::path& to, bool /*replacing*/) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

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

}  // namespace quillon
