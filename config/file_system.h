// The operating system's file calls that a durable file replacement and a
// bounded whole-file read need, behind one small interface (one for reads
// and writes, so that a test can fail any of them). Every call returns 0 on
// success or the OS error code (errno / GetLastError()) of the failure, and
// does nothing else: the order of the steps, the checks between them and
// the clean-up belong to the caller. The one exception is the wait for a
// file that another program holds for a moment (Windows, kHeldFileRetryMs),
// which is the OS's condition, not a step. RealFileSystem() is the only
// production implementation; tests wrap it to make a single call fail.

#ifndef QUILLON_CONFIG_FILE_SYSTEM_H_
#define QUILLON_CONFIG_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace quillon {

// kOther is what fits none of the others (on POSIX a symbolic link, which
// Status does not follow).
enum class TFileKind {
  kMissing,
  kRegular,
  kDirectory,
  kDevice,
  kPipe,
  kSocket,
  kOther
};

struct TFileStatus {
  TFileKind kind = TFileKind::kMissing;
  // POSIX permission bits (mode & 07777) or Windows file attributes: what a
  // replacement must carry over from the file it replaces.
  std::uint32_t permissions = 0;
  // The size in bytes of a regular file, as the OS reports it: a hint only,
  // since the file may change, and some files (Linux's /proc, some FUSE file
  // systems) hold more than they say.
  std::uint64_t size = 0;
  // POSIX: the owner's user id, for the rule on links in shared folders
  // (MayFollowLink). 0 on Windows.
  std::uint32_t owner = 0;
};

// An open file: a file descriptor or a Windows HANDLE.
using TFileHandle = std::intptr_t;

// Read's buffer address and size must be multiples of this: reads that
// bypass the cache go straight to the medium's sectors.
inline constexpr std::size_t kReadAlignment = 4096;

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // What the symbolic link `path` holds, as stored (relative to the link's
  // folder unless absolute). Success with `isLink` false when `path` is no
  // symbolic link or does not exist.
  virtual int ReadLink(const std::filesystem::path& path, bool* isLink,
                       std::filesystem::path* target) = 0;
  // The status of `path` itself, not following a link. A missing file is
  // success with kind kMissing.
  virtual int Status(const std::filesystem::path& path,
                     TFileStatus* status) = 0;
  // 0 when this process may write the existing file `path`; access denied
  // for a read-only file (on Windows, a sharing violation for a file that
  // another program holds open against writing).
  virtual int CheckWritable(const std::filesystem::path& path) = 0;
  // The names of the entries in `folder`, without "." and "..".
  virtual int ListFolder(const std::filesystem::path& folder,
                         std::vector<std::filesystem::path>* names) = 0;
  // Creates `path` for writing and reading; fails if any file or link has
  // that name. Others may read it meanwhile but not write or remove it:
  // RemoveAbandoned refuses it until it is closed.
  virtual int CreateNew(const std::filesystem::path& path,
                        TFileHandle* handle) = 0;
  // Writes the pieces in order as one stream, up to all of them; `written`
  // says how many bytes were stored.
  virtual int Write(TFileHandle handle,
                    std::span<const std::string_view> pieces,
                    std::size_t* written) = 0;
  // Gives the open file `permissions`: for a replacement, what
  // ReplacementPermissions makes of the replaced file's. A file that
  // already has them is left alone: no call is made that could fail.
  virtual int SetPermissions(TFileHandle handle,
                             std::uint32_t permissions) = 0;
  // Flushes the file's data, and its directory entry where the file system
  // keeps it apart (FAT), to the medium.
  virtual int Sync(TFileHandle handle) = 0;
  // Opens `path`, a file this process has open from CreateNew, anew for
  // reading what the medium holds, not the OS's cache of the file. A new
  // open, not a copy of the writer's handle: some file systems keep a
  // position per handle that reads must not share. Closed with Close.
  virtual int OpenUncached(const std::filesystem::path& path,
                           TFileHandle* reader) = 0;
  // Opens the existing regular file `path` (following links) for reading,
  // and says in `status` what `path` names, with the size of a regular file.
  // Anything else (a folder, a device, a pipe, a socket) is not left open:
  // success, with `reader` not set, for the caller to refuse. It never
  // waits: not for a pipe's writer, not for a device (Windows opens no
  // device name such as AUX or COM1.txt at all). Closed with Close.
  virtual int OpenForReading(const std::filesystem::path& path,
                             TFileHandle* reader, TFileStatus* status) = 0;
  // Reads up to `size` bytes at `offset`; `read` is 0 at the end of the
  // file. From a reader of OpenUncached,
  // `data` and `size` are multiples of kReadAlignment, and so is `offset`
  // unless the end has been reached.
  virtual int Read(TFileHandle reader, std::uint64_t offset, char* data,
                   std::size_t size, std::size_t* read) = 0;
  // Puts the open file `handle`, named `from`, in place of `to` in one
  // step. `replacing` says that `to` exists (Windows replaces only when
  // told to).
  virtual int Rename(TFileHandle handle, const std::filesystem::path& from,
                     const std::filesystem::path& to, bool replacing) = 0;
  virtual int Close(TFileHandle handle) = 0;
  // Keeps the existing file `path` from being freed until Release, even
  // once another file is renamed over its name: its storage stays allocated
  // while the name already points at the new file. Neither reads nor
  // writes it, and needs no right to. Where a held file could not be
  // replaced (Windows), it holds nothing and succeeds.
  virtual int Hold(const std::filesystem::path& path, TFileHandle* holder) = 0;
  virtual int Release(TFileHandle holder) = 0;
  // Flushes a folder's entries, so that a rename in it is on the medium.
  virtual int SyncFolder(const std::filesystem::path& folder) = 0;
  virtual int Remove(const std::filesystem::path& path) = 0;
  // Removes the file `path` unless a writer still has it open from
  // CreateNew; in use, it fails and stays.
  virtual int RemoveAbandoned(const std::filesystem::path& path) = 0;
};

// The OS's own calls. It holds no state, so any thread may use it, and
// several at once.
TFileSystem& RealFileSystem();

// Windows: how long, at most, a call tries again on a file that another
// program holds open for a moment (a sharing violation; at a rename, also
// access denied and a lock violation). POSIX has no such refusal.
inline constexpr int kHeldFileRetryMs = 1000;

// Codes this platform uses for conditions the caller detects itself.
int AccessDeniedCode();  // EACCES / ERROR_ACCESS_DENIED
int IsFolderCode();      // EISDIR / ERROR_ACCESS_DENIED
int FileExistsCode();    // EEXIST / ERROR_FILE_EXISTS
int DiskFullCode();      // ENOSPC / ERROR_DISK_FULL
int LinkLoopCode();      // ELOOP / ERROR_CANT_RESOLVE_FILENAME
int BadDataCode();       // EIO / ERROR_CRC: the medium gave back other bytes

// Whether the symbolic link with status `link` may be followed, found in
// the folder with status `folder`. POSIX: Linux's rule (fs.protected_symlinks)
// everywhere, whatever the system's setting: in a sticky, world-writable
// folder (/tmp, a shared card's mount), where anyone may plant a link to
// someone else's file, only a link owned by the effective user or by the
// folder's owner. Windows has no such rule: always true.
bool MayFollowLink(const TFileStatus& link, const TFileStatus& folder);

// The permissions that the replacement of a file gets, from that file's
// (TFileStatus::permissions). POSIX: the same bits. Windows: hidden,
// system and not content indexed, and the archive bit, set whatever it was
// (the content changed since the last backup); nothing else (a read-only
// target never gets this far, and the others say what the old file's
// storage was).
std::uint32_t ReplacementPermissions(std::uint32_t replaced);

// True for the codes a file system gives when it cannot hold permissions
// (FAT, exFAT, many FUSE mounts): there is nothing to carry over.
bool IsPermissionsUnsupportedCode(int code);

}  // namespace quillon

#endif  // QUILLON_CONFIG_FILE_SYSTEM_H_
