// The operating system's file calls that a durable file replacement needs,
// behind one small interface. Every call returns 0 on success or the OS
// error code (errno / GetLastError()) of the failure, and does nothing else:
// the order of the steps, the checks between them and the clean-up belong to
// the caller. RealFileSystem() is the only production implementation; tests
// wrap it to make a single call fail.

#ifndef QUILLON_CONFIG_FILE_SYSTEM_H_
#define QUILLON_CONFIG_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quillon {

enum class TFileKind { kMissing, kRegular, kDirectory, kOther };

struct TFileStatus {
  TFileKind kind = TFileKind::kMissing;
  // POSIX permission bits (mode & 07777) or Windows file attributes: what a
  // replacement must carry over from the file it replaces.
  std::uint32_t permissions = 0;
};

// An open file: a file descriptor or a Windows HANDLE.
using TFileHandle = std::intptr_t;

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // The file that `path` finally names once every symbolic link in its last
  // component is followed, whether or not that file exists. A path that is
  // no link resolves to itself.
  virtual int ResolveLinks(const std::filesystem::path& path,
                           std::filesystem::path* resolved) = 0;
  // The status of `path` itself, not following a link. A missing file is
  // success with kind kMissing.
  virtual int Status(const std::filesystem::path& path,
                     TFileStatus* status) = 0;
  // 0 when this process may write the existing file `path`; access denied
  // for a read-only file (on Windows, a sharing violation for a file that
  // another program holds open against writing).
  virtual int CheckWritable(const std::filesystem::path& path) = 0;
  // Creates `path` for writing; fails if any file or link has that name.
  // Others may read it meanwhile but not write it.
  virtual int CreateNew(const std::filesystem::path& path,
                        TFileHandle* handle) = 0;
  // Writes up to `size` bytes; `written` says how many were stored.
  virtual int Write(TFileHandle handle, const char* data, std::size_t size,
                    std::size_t* written) = 0;
  // Gives the open file the permissions of a TFileStatus.
  virtual int SetPermissions(TFileHandle handle,
                             std::uint32_t permissions) = 0;
  // Flushes the file's data to the medium.
  virtual int Sync(TFileHandle handle) = 0;
  virtual int Close(TFileHandle handle) = 0;
  // Puts `from` in place of `to` in one step. `replacing` says that `to`
  // exists (Windows replaces only when told to).
  virtual int Rename(const std::filesystem::path& from,
                     const std::filesystem::path& to, bool replacing) = 0;
  // Flushes a folder's entries, so that a rename in it is on the medium.
  virtual int SyncFolder(const std::filesystem::path& folder) = 0;
  virtual int Remove(const std::filesystem::path& path) = 0;
};

TFileSystem& RealFileSystem();

// Codes this platform uses for conditions the caller detects itself.
int AccessDeniedCode();  // EACCES / ERROR_ACCESS_DENIED
int IsFolderCode();      // EISDIR / ERROR_ACCESS_DENIED
int FileExistsCode();    // EEXIST / ERROR_FILE_EXISTS
int DiskFullCode();      // ENOSPC / ERROR_DISK_FULL

}  // namespace quillon

#endif  // QUILLON_CONFIG_FILE_SYSTEM_H_
