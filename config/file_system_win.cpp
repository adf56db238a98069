// Windows file calls, wide paths throughout so that any name the shell
// offers works, whatever the ANSI code page.

#include "config/file_system.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace quillon {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

HANDLE AsHandle(TFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The attributes a replacement carries over. Read-only never gets here (the
// target is refused), and the archive bit is always set: the content
// changed since the last backup.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class TWindowsFileSystem final : public TFileSystem {
 public:
  int ResolveLinks(const std::filesystem::path& path,
                   std::filesystem::path* resolved) override {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      *resolved = path;
      return 0;
    }
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link chain.
    HANDLE file = ::CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    DWORD length = ::GetFinalPathNameByHandleW(file, nullptr, 0, 0);
    std::wstring buffer(length, L'\0');
    int error = 0;
    if (length == 0) {
      error = LastError();
    } else {
      length = ::GetFinalPathNameByHandleW(file, buffer.data(), length, 0);
      if (length == 0) error = LastError();
      buffer.resize(length);
    }
    if (!::CloseHandle(file) && error == 0) error = LastError();
    if (error == 0) *resolved = std::filesystem::path(buffer);
    return error;
  }

  int Status(const std::filesystem::path& path, TFileStatus* status) override {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      // A missing folder is ERROR_PATH_NOT_FOUND: a failure, not a new file.
      int error = LastError();
      if (error != ERROR_FILE_NOT_FOUND) return error;
      *status = {};
      return 0;
    }
    status->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::kDirectory
                   : (attributes & FILE_ATTRIBUTE_DEVICE)  ? TFileKind::kOther
                                                           : TFileKind::kRegular;
    status->permissions = attributes;
    return 0;
  }

  int CheckWritable(const std::filesystem::path& path) override {
    // The attribute is checked here, not left to the move: Wine lets a move
    // replace a read-only file.
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    // Then the OS is asked, without touching the content: its access list,
    // a write-protected medium, or another program holding the file open
    // for writing or without delete sharing (the move replaces it).
    HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return LastError();
    return ::CloseHandle(probe) ? 0 : LastError();
  }

  int CreateNew(const std::filesystem::path& path,
                TFileHandle* handle) override {
    // CREATE_NEW fails on any existing name, a link included.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    *handle = reinterpret_cast<TFileHandle>(file);
    return 0;
  }

  int Write(TFileHandle handle, const char* data, std::size_t size,
            std::size_t* written) override {
    // WriteFile takes a DWORD count; the caller loops over the rest.
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD stored = 0;
    if (!::WriteFile(AsHandle(handle), data, chunk, &stored, nullptr)) {
      *written = 0;
      return LastError();
    }
    *written = stored;
    return 0;
  }

  int SetPermissions(TFileHandle handle, std::uint32_t permissions) override {
    // Zero times leave the new file's own times as they are.
    FILE_BASIC_INFO info = {};
    info.FileAttributes =
        (permissions & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    return ::SetFileInformationByHandle(AsHandle(handle), FileBasicInfo, &info,
                                        sizeof info)
               ? 0
               : LastError();
  }

  int Sync(TFileHandle handle) override {
    return ::FlushFileBuffers(AsHandle(handle)) ? 0 : LastError();
  }

  int Close(TFileHandle handle) override {
    return ::CloseHandle(AsHandle(handle)) ? 0 : LastError();
  }

  int Rename(const std::filesystem::path& from,
             const std::filesystem::path& to, bool replacing) override {
    // One rename either way, never ReplaceFileW: that one can fail half-way
    // with the target gone and the new content under the temporary name.
    // A new target is not replaced if another program created it meanwhile.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replacing) flags |= MOVEFILE_REPLACE_EXISTING;
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : LastError();
  }

  int SyncFolder(const std::filesystem::path& folder) override {
    // A folder opens only with backup semantics; flushing it needs the
    // right to add files, which the temporary file already proved.
    HANDLE handle = ::CreateFileW(
        folder.c_str(), FILE_ADD_FILE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
    return ::DeleteFileW(path.c_str()) ? 0 : LastError();
  }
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

}  // namespace quillon
