// Windows file calls, wide paths throughout so that any name the shell
// offers works, whatever the ANSI code page; every name goes through
// long_path_win.h's wrappers.

#include "config/file_system.h"
#include "config/long_path_win.h"
#include "config/reparse_point.h"
#include "config/windows_device_name.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

// Another program (a virus scanner, the search indexer, a backup tool)
// often opens a file for a moment just as it changes, sharing nothing;
// Windows' own programs wait for it briefly rather than fail. So do these
// calls: they try again every kHeldPauseMs while the file stays held, up to
// kHeldFileRetryMs in all.
constexpr DWORD kHeldPauseMs = 25;

// What a held file gives. A sharing violation anywhere; at a rename over
// it also access denied and a lock violation, which is what a scanner's
// handle on the target gives there (a read-only target never gets that
// far: CheckWritable refuses it at once).
enum class THeldCodes { kSharing, kRename };

bool IsHeld(int error, THeldCodes codes) {
  if (error == ERROR_SHARING_VIOLATION) return true;
  return codes == THeldCodes::kRename &&
         (error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION);
}

// `call` returns 0 or the code of its failure.
template <typename Call>
int WhileHeld(THeldCodes codes, Call call) {
  const ULONGLONG deadline = ::GetTickCount64() + kHeldFileRetryMs;
  for (;;) {
    const int error = call();
    if (!IsHeld(error, codes) || ::GetTickCount64() >= deadline) return error;
    ::Sleep(kHeldPauseMs);
  }
}

// CreateFileW, tried again while another program holds the file.
int OpenWhileHeld(const std::filesystem::path& path, DWORD access,
                  DWORD sharing, DWORD flags, HANDLE* file) {
  const TWin32Path name(path);
  return WhileHeld(THeldCodes::kSharing, [&] {
    *file = win32::Open(name, access, sharing, OPEN_EXISTING, flags);
    return *file == INVALID_HANDLE_VALUE ? LastError() : 0;
  });
}

HANDLE AsHandle(TFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The attributes a replacement carries over (ReplacementPermissions).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// What SetPermissions looks at to see that nothing is to change.
constexpr DWORD kComparedAttributes =
    kKeptAttributes | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;

static_assert(IO_REPARSE_TAG_SYMLINK == 0xA000000C &&
                  IO_REPARSE_TAG_MOUNT_POINT == 0xA0000003 &&
                  SYMLINK_FLAG_RELATIVE == 1,
              "reparse_point.cpp reads the tags and the flag by these values");

class TWindowsFileSystem final : public TFileSystem {
 public:
  int ReadLink(const std::filesystem::path& path, bool* isLink,
               std::filesystem::path* target) override {
    *isLink = false;
    // A missing file or folder is for Status to report.
    const TWin32Path name(path);
    const DWORD attributes = win32::Attributes(name);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return 0;
    }
    HANDLE file = win32::Open(
        name, FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    int error = ::DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0,
                                  buffer.data(),
                                  static_cast<DWORD>(buffer.size()), &size,
                                  nullptr)
                    ? 0
                    : LastError();
    if (!::CloseHandle(file) && error == 0) error = LastError();
    if (error != 0) return error;
    std::u16string stored;
    switch (ParseReparseLink(std::span(buffer.data(), size), &stored)) {
      case TReparseLink::kLink:
        *target = std::wstring(stored.begin(), stored.end());
        *isLink = true;
        return 0;
      case TReparseLink::kNotALink:  // The file itself.
        return 0;
      case TReparseLink::kMalformed:
        break;
    }
    return ERROR_INVALID_DATA;
  }

  int Status(const std::filesystem::path& path, TFileStatus* status) override {
    // Never asked of the system: it would open the device.
    if (IsWindowsDeviceName(path.native())) {
      *status = {};
      status->kind = TFileKind::kDevice;
      return 0;
    }
    DWORD attributes = win32::Attributes(TWin32Path(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      // A missing folder is ERROR_PATH_NOT_FOUND: a failure, not a new file.
      int error = LastError();
      if (error != ERROR_FILE_NOT_FOUND) return error;
      *status = {};
      return 0;
    }
    status->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                       ? TFileKind::kDirectory
                   : (attributes & FILE_ATTRIBUTE_DEVICE) ? TFileKind::kDevice
                                                          : TFileKind::kRegular;
    status->permissions = attributes;
    return 0;
  }

  int CheckWritable(const std::filesystem::path& path) override {
    // The attribute is checked here, not left to the move: Wine lets a move
    // replace a read-only file.
    DWORD attributes = win32::Attributes(TWin32Path(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    // Then the OS is asked, without touching the content: its access list,
    // a write-protected medium, or another program holding the file open
    // for writing or without delete sharing (the move replaces it).
    HANDLE probe;
    if (const int error = OpenWhileHeld(path, GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        FILE_ATTRIBUTE_NORMAL, &probe)) {
      return error;
    }
    return ::CloseHandle(probe) ? 0 : LastError();
  }

  int ListFolder(const std::filesystem::path& folder,
                 std::vector<std::filesystem::path>* names) override {
    WIN32_FIND_DATAW entry;
    HANDLE find = win32::FindFirst(TWin32Path(folder / L"*"), &entry);
    if (find == INVALID_HANDLE_VALUE) {
      // An empty drive root has not even "." and "..".
      return LastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
    }
    int error = 0;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names->emplace_back(name);
    } while (::FindNextFileW(find, &entry));
    if (LastError() != ERROR_NO_MORE_FILES) error = LastError();
    ::FindClose(find);
    return error;
  }

  int CreateNew(const std::filesystem::path& path,
                TFileHandle* handle) override {
    // CREATE_NEW fails on any existing name, a link included. Without
    // delete sharing no one else can remove or rename the file while it is
    // open; DELETE lets the rename go through this handle, and reading the
    // attributes lets SetPermissions see when there is nothing to change.
    HANDLE file = win32::Open(
        TWin32Path(path), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    *handle = reinterpret_cast<TFileHandle>(file);
    return 0;
  }

  int Write(TFileHandle handle, std::span<const std::string_view> pieces,
            std::size_t* written) override {
    *written = 0;
    // Small pieces go out together; a large one alone, straight from where
    // it is.
    char gathered[kGatherSize];
    std::size_t used = 0;
    for (std::string_view piece : pieces) {
      if (used + piece.size() > sizeof gathered) break;
      std::memcpy(gathered + used, piece.data(), piece.size());
      used += piece.size();
    }
    const std::string_view first = pieces.front();
    const char* data = used > 0 ? gathered : first.data();
    // WriteFile takes a DWORD count; the caller loops over the rest.
    const std::size_t size =
        used > 0 ? used : std::min<std::size_t>(first.size(), 0x40000000u);
    DWORD stored = 0;
    if (!::WriteFile(AsHandle(handle), data, static_cast<DWORD>(size), &stored,
                     nullptr)) {
      return LastError();
    }
    *written = stored;
    return 0;
  }

  int SetPermissions(TFileHandle handle, std::uint32_t permissions) override {
    // A new file already has the archive bit, so a plain boot.ini needs no
    // change, and none is asked for: Wine on a FAT card mounted through
    // FUSE refuses every attribute change ("Erreur E/S 31", its code for
    // the mount's ENOSYS), although the card holds nothing to carry over.
    // An attribute that must change still goes to the card, and a card
    // that refuses it still fails the write.
    FILE_BASIC_INFO current = {};
    if (::GetFileInformationByHandleEx(AsHandle(handle), FileBasicInfo,
                                       &current, sizeof current) &&
        (current.FileAttributes & kComparedAttributes) == permissions) {
      return 0;
    }
    return win32::SetOpenFileAttributes(AsHandle(handle), permissions)
               ? 0
               : LastError();
  }

  // Called twice: before the rename for the content, and after it on the
  // same handle, now named as the target, so that the move is on the card
  // before the call returns. On FAT, Windows' flush of a file writes its
  // data, its directory entry and the FAT. That flush after the move is
  // what MOVEFILE_WRITE_THROUGH would give: MoveFileEx documents that flag
  // for moves done as a copy and a delete, not for a rename in one folder,
  // and MoveFileEx works by name, which the temporary file's sharing (no
  // delete) refuses while it is open.
  int Sync(TFileHandle handle) override {
    return ::FlushFileBuffers(AsHandle(handle)) ? 0 : LastError();
  }

  int OpenUncached(const std::filesystem::path& path,
                   TFileHandle* reader) override {
    // Unbuffered reads go to the medium, past the system's file cache.
    // Sharing what the writer's handle holds, so that it opens beside it.
    HANDLE file;
    if (const int error = OpenWhileHeld(
            path, GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            FILE_FLAG_NO_BUFFERING, &file)) {
      return error;
    }
    *reader = reinterpret_cast<TFileHandle>(file);
    return 0;
  }

  int OpenForReading(const std::filesystem::path& path, TFileHandle* reader,
                     TFileStatus* status) override {
    *status = {};
    // Refused by its name, unopened: opening a serial port or a printer can
    // wait for good.
    if (IsWindowsDeviceName(path.native())) {
      status->kind = TFileKind::kDevice;
      return 0;
    }
    // Shared for everything: another program may hold the file open, even
    // for writing, and it is still read. Overlapped, so that nothing on the
    // handle waits unasked; backup semantics, so that a folder opens and
    // says what it is.
    HANDLE file;
    int error =
        OpenWhileHeld(path, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, &file);
    if (error != 0) return error;
    switch (::GetFileType(file)) {
      case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(file, &info)) {
          error = LastError();
          break;
        }
        status->kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                           ? TFileKind::kDirectory
                           : TFileKind::kRegular;
        status->permissions = info.dwFileAttributes;
        status->size =
            (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        break;
      }
      case FILE_TYPE_CHAR:
        status->kind = TFileKind::kDevice;
        break;
      case FILE_TYPE_PIPE:  // Sockets too.
        status->kind = TFileKind::kPipe;
        break;
      default:
        status->kind = TFileKind::kOther;
        break;
    }
    if (error != 0 || status->kind != TFileKind::kRegular) {
      ::CloseHandle(file);
      return error;
    }
    *reader = reinterpret_cast<TFileHandle>(file);
    return 0;
  }

  int Read(TFileHandle reader, std::uint64_t offset, char* data,
           std::size_t size, std::size_t* read) override {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    *read = 0;
    if (!::ReadFile(
            AsHandle(reader), data,
            static_cast<DWORD>(std::min<std::size_t>(size, 0x40000000u)), &got,
            &at)) {
      int error = LastError();
      // A reader of OpenForReading is overlapped: its read is waited for
      // here.
      if (error == ERROR_IO_PENDING) {
        error = ::GetOverlappedResult(AsHandle(reader), &at, &got, TRUE)
                    ? 0
                    : LastError();
      }
      if (error == ERROR_HANDLE_EOF) return 0;
      if (error != 0) return error;
    }
    *read = got;
    return 0;
  }

  int Rename(TFileHandle handle, const std::filesystem::path& /*from*/,
             const std::filesystem::path& to, bool replacing) override {
    // Through the open handle: the file is never without a holder that
    // denies its removal. One rename either way, never ReplaceFileW: that
    // one can fail half-way with the target gone. A new target is not
    // replaced if another program created it meanwhile.
    const TWin32Path name(to);
    return WhileHeld(THeldCodes::kRename, [&] {
      return win32::Rename(AsHandle(handle), name, replacing) ? 0 : LastError();
    });
  }

  int Close(TFileHandle handle) override {
    return ::CloseHandle(AsHandle(handle)) ? 0 : LastError();
  }

  // Nothing is held. A rename that replaces a file fails while any handle
  // on that file is open, even one that shares deletion (only NTFS's POSIX
  // rename allows it, and a card is FAT), so holding the old boot.ini would
  // make every write fail. Without other handles the replaced file is
  // freed by the rename itself, and the flush of the renamed file right
  // after writes its directory entry and the FAT; what a card pulled in
  // between holds is untested (Windows' own FAT driver runs nowhere here).
  int Hold(const std::filesystem::path& /*path*/,
           TFileHandle* holder) override {
    *holder = 0;
    return 0;
  }

  int Release(TFileHandle /*holder*/) override { return 0; }

  int SyncFolder(const std::filesystem::path& folder) override {
    // A folder opens only with backup semantics; flushing it needs the
    // right to add files, which the temporary file already proved.
    HANDLE handle =
        win32::Open(TWin32Path(folder), FILE_ADD_FILE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    int error = ::FlushFileBuffers(handle) ? 0 : LastError();
    // Some file systems cannot flush a folder; their renames are as durable
    // as they get.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER ||
        error == ERROR_NOT_SUPPORTED) {
      error = 0;
    }
    if (!::CloseHandle(handle) && error == 0) error = LastError();
    return error;
  }

  int Remove(const std::filesystem::path& path) override {
    // The temporary file of a failed write, which a scanner may be reading.
    const TWin32Path name(path);
    return WhileHeld(THeldCodes::kSharing,
                     [&] { return win32::Remove(name) ? 0 : LastError(); });
  }

  int RemoveAbandoned(const std::filesystem::path& path) override {
    // A writer's open handle shares no deletion: the call fails with a
    // sharing violation while its writer runs, and is not tried again.
    return win32::Remove(TWin32Path(path)) ? 0 : LastError();
  }

 private:
  static constexpr std::size_t kGatherSize = 64 * 1024;
};

}  // namespace

TFileSystem& RealFileSystem() {
  static TWindowsFileSystem instance;
  return instance;
}

int AccessDeniedCode() { return ERROR_ACCESS_DENIED; }
int IsFolderCode() { return ERROR_ACCESS_DENIED; }
int FileExistsCode() { return ERROR_FILE_EXISTS; }
int DiskFullCode() { return ERROR_DISK_FULL; }
int LinkLoopCode() { return ERROR_CANT_RESOLVE_FILENAME; }
int BadDataCode() { return ERROR_CRC; }

bool MayFollowLink(const TFileStatus& /*link*/, const TFileStatus& /*folder*/) {
  return true;
}

std::uint32_t ReplacementPermissions(std::uint32_t replaced) {
  return (replaced & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
}

bool IsPermissionsUnsupportedCode(int code) {
  return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED;
}

}  // namespace quillon
