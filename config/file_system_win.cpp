// Windows file calls, wide paths throughout so that any name the shell
// offers works.

#include "config/file_system.h"

#include <windows.h>

#include <memory>
#include <string>

namespace quillon {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

HANDLE AsHandle(TFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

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
    ::CloseHandle(file);
    if (error == 0) *resolved = std::filesystem::path(buffer);
    return error;
  }

  int Status(const std::filesystem::path& path, TFileStatus* status) override {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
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
    // Checked here because a move would replace a read-only file.
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    return (attributes & FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED : 0;
  }

  int CreateNew(const std::filesystem::path& path,
                TFileHandle* handle) override {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    *handle = reinterpret_cast<TFileHandle>(file);
    return 0;
  }

  int Write(TFileHandle handle, const char* data, std::size_t size,
            std::size_t* written) override {
    // WriteFile takes a DWORD count; larger writes go in slices.
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD stored = 0;
    if (!::WriteFile(AsHandle(handle), data, chunk, &stored, nullptr)) {
      *written = 0;
      return LastError();
    }
    *written = stored;
    return 0;
  }

  int SetPermissions(TFileHandle /*handle*/,
                     std::uint32_t /*permissions*/) override {
    // ReplaceFileW carries the replaced file's attributes over itself.
    return 0;
  }

  int Sync(TFileHandle handle) override {
    return ::FlushFileBuffers(AsHandle(handle)) ? 0 : LastError();
  }

  int Close(TFileHandle handle) override {
    return ::CloseHandle(AsHandle(handle)) ? 0 : LastError();
  }

  int Rename(const std::filesystem::path& from,
             const std::filesystem::path& to, bool replacing) override {
    if (replacing) {
      return ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                 ? 0
                 : LastError();
    }
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }

  int SyncFolder(const std::filesystem::path& /*folder*/) override {
    // Windows offers no folder flush to ordinary processes; the move above
    // is written through.
    return 0;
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
