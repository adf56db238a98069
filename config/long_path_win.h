// Paths for the Windows file calls, whatever their length. A path of
// MAX_PATH characters or more reaches the calls only in the "\\?\" form
// (unless both the program's manifest and the system's policy allow long
// paths), so such a path is made absolute and given that form; shorter
// paths pass as they are, with the usual Win32 reading of "." and "..",
// trailing dots and spaces.
//
// No call can be handed a name that missed that form: every Windows call
// in config/ that takes a file's name goes through the wrappers below,
// which take it only as a TWin32Path, the form made. The build includes
// this header first in every file of config/, and its end makes the raw
// calls (CreateFileW, DeleteFileW...) unusable after it: a file that names
// one does not compile.
//
// Wine takes names of any length, so a name that missed the form would
// still work there. The wrappers therefore keep Windows' own limit in
// every build: a name of MAX_PATH characters or more without "\\?\" (or
// "\\.\") fails as ERROR_FILENAME_EXCED_RANGE, under Wine as on Windows.

#ifndef QUILLON_CONFIG_LONG_PATH_WIN_H_
#define QUILLON_CONFIG_LONG_PATH_WIN_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// `path` as the Windows file calls take it. A path that cannot be made
// absolute is passed as it is, for the call to report.
std::wstring Win32Path(const std::filesystem::path& path);

// A name in Win32Path's form: the only name the wrappers take.
class TWin32Path {
 public:
  explicit TWin32Path(const std::filesystem::path& path)
      : name_(Win32Path(path)) {}

  const wchar_t* c_str() const { return name_.c_str(); }
  const std::wstring& native() const { return name_; }

 private:
  std::wstring name_;
};

// Windows' limits on a name without the literal form: MAX_PATH characters
// for a file, MAX_PATH - 12 for a folder to create (room for an 8.3 name
// in it).
inline constexpr std::size_t kWin32NameLimit = MAX_PATH;
inline constexpr std::size_t kWin32FolderNameLimit = MAX_PATH - 12;

// True for a name that Windows refuses for its length: `limit` characters
// or more, without "\\?\" or "\\.\".
bool IsPastWin32Limit(std::wstring_view name, std::size_t limit);

namespace win32 {

namespace internal {

// Refuses, as Windows would, a name past `limit` (see the top).
inline bool Refused(const TWin32Path& name, std::size_t limit) {
  if (!IsPastWin32Limit(name.native(), limit)) return false;
  ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
  return true;
}

}  // namespace internal

// The calls, with the Win32 results: INVALID_HANDLE_VALUE,
// INVALID_FILE_ATTRIBUTES or FALSE on failure, the code in GetLastError().

// CreateFileW, with no security attributes and no template.
inline HANDLE Open(const TWin32Path& name, DWORD access, DWORD sharing,
                   DWORD disposition, DWORD flags) {
  if (internal::Refused(name, kWin32NameLimit)) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(name.c_str(), access, sharing, nullptr, disposition,
                       flags, nullptr);
}

inline DWORD Attributes(const TWin32Path& name) {
  if (internal::Refused(name, kWin32NameLimit)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(name.c_str());
}

inline BOOL SetAttributes(const TWin32Path& name, DWORD attributes) {
  if (internal::Refused(name, kWin32NameLimit)) return FALSE;
  return ::SetFileAttributesW(name.c_str(), attributes);
}

// The first entry that `pattern` ("folder\*") matches, without 8.3 names.
inline HANDLE FindFirst(const TWin32Path& pattern, WIN32_FIND_DATAW* entry) {
  if (internal::Refused(pattern, kWin32NameLimit)) return INVALID_HANDLE_VALUE;
  return ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, entry,
                            FindExSearchNameMatch, nullptr, 0);
}

inline BOOL Remove(const TWin32Path& name) {
  if (internal::Refused(name, kWin32NameLimit)) return FALSE;
  return ::DeleteFileW(name.c_str());
}

inline BOOL MakeFolder(const TWin32Path& name) {
  if (internal::Refused(name, kWin32FolderNameLimit)) return FALSE;
  return ::CreateDirectoryW(name.c_str(), nullptr);
}

inline BOOL RemoveFolder(const TWin32Path& name) {
  if (internal::Refused(name, kWin32NameLimit)) return FALSE;
  return ::RemoveDirectoryW(name.c_str());
}

// Renames the open `file` (opened with DELETE) to `to`, replacing a file
// there only with `replace`.
inline BOOL Rename(HANDLE file, const TWin32Path& to, bool replace) {
  if (internal::Refused(to, kWin32NameLimit)) return FALSE;
  const std::wstring& name = to.native();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) +
                                    name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(),
              (name.size() + 1) * sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size()));
}

// Sets the open `file`'s attributes; its times stay as they are.
inline BOOL SetOpenFileAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info = {};
  info.FileAttributes = attributes;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

}  // namespace win32

}  // namespace quillon

// From here on, the raw calls that take a name (and SetFileInformationByHandle,
// whose rename takes one) do not compile. GCC's poison (MinGW-w64, the
// Windows compiler here) refuses every later use of the name; the A/W
// macros go first, as a macro defined before the poison would still
// expand to a poisoned name unseen.
#if defined(__GNUC__)
#undef CreateFile
#undef GetFileAttributes
#undef GetFileAttributesEx
#undef SetFileAttributes
#undef FindFirstFile
#undef FindFirstFileEx
#undef DeleteFile
#undef CreateDirectory
#undef CreateDirectoryEx
#undef RemoveDirectory
#undef MoveFile
#undef MoveFileEx
#undef MoveFileWithProgress
#undef ReplaceFile
#undef CopyFile
#undef CopyFileEx
#undef CreateHardLink
#undef CreateSymbolicLink
#pragma GCC poison CreateFile CreateFileA CreateFileW CreateFile2
#pragma GCC poison GetFileAttributes GetFileAttributesA GetFileAttributesW
#pragma GCC poison GetFileAttributesEx GetFileAttributesExA
#pragma GCC poison GetFileAttributesExW
#pragma GCC poison SetFileAttributes SetFileAttributesA SetFileAttributesW
#pragma GCC poison FindFirstFile FindFirstFileA FindFirstFileW
#pragma GCC poison FindFirstFileEx FindFirstFileExA FindFirstFileExW
#pragma GCC poison DeleteFile DeleteFileA DeleteFileW
#pragma GCC poison CreateDirectory CreateDirectoryA CreateDirectoryW
#pragma GCC poison CreateDirectoryEx CreateDirectoryExA CreateDirectoryExW
#pragma GCC poison RemoveDirectory RemoveDirectoryA RemoveDirectoryW
#pragma GCC poison MoveFile MoveFileA MoveFileW MoveFileEx MoveFileExA
#pragma GCC poison MoveFileExW MoveFileWithProgress MoveFileWithProgressA
#pragma GCC poison MoveFileWithProgressW ReplaceFile ReplaceFileA ReplaceFileW
#pragma GCC poison CopyFile CopyFileA CopyFileW CopyFileEx CopyFileExA
#pragma GCC poison CopyFileExW CreateHardLink CreateHardLinkA CreateHardLinkW
#pragma GCC poison CreateSymbolicLink CreateSymbolicLinkA CreateSymbolicLinkW
#pragma GCC poison SetFileInformationByHandle
#endif

#endif  // QUILLON_CONFIG_LONG_PATH_WIN_H_
