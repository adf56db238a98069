// Windows calls of the bounded read, wide paths as everywhere else.

#include "config/file_read.h"
#include "config/long_path_win.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>


namespace quillon::read_calls {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

HANDLE AsHandle(TFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The most one ReadFile call is asked for: its count is a DWORD.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

int Open(const std::filesystem::path& path, TFileHandle* handle) {
  // Shared for everything: another program may hold the file open, even
  // for writing, and it is still read.
  HANDLE file =
      ::CreateFileW(Win32Path(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = reinterpret_cast<TFileHandle>(file);
  return 0;
}

int Size(TFileHandle handle, bool* sized, std::uint64_t* size) {
  *sized = ::GetFileType(AsHandle(handle)) == FILE_TYPE_DISK;
  *size = 0;
  if (!*sized) return 0;
  LARGE_INTEGER fileSize{};
  if (!::GetFileSizeEx(AsHandle(handle), &fileSize)) return LastError();
  *size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return 0;
}

int Read(TFileHandle handle, char* data, std::size_t size, std::size_t* got) {
  DWORD n = 0;
  if (!::ReadFile(AsHandle(handle), data,
                  static_cast<DWORD>(std::min(size, kMaxChunk)), &n, nullptr)) {
    // A pipe's writer that has gone is its end of file.
    if (::GetLastError() != ERROR_BROKEN_PIPE) return LastError();
    n = 0;
  }
  *got = n;
  return 0;
}

}  // namespace quillon::read_calls
