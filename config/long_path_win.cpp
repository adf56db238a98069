#include "config/long_path_win.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string_view>

namespace quillon {

namespace {

// CreateDirectoryW's limit, the lowest of the calls': a folder's path
// leaves room for an 8.3 name in it.
constexpr std::size_t kShortLimit = MAX_PATH - 12;

bool HasPrefix(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::wstring Win32Path(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (given.size() < kShortLimit || HasPrefix(given, L"\\\\?\\") ||
      HasPrefix(given, L"\\\\.\\")) {
    return given;
  }
  // The "\\?\" form is taken literally: first the usual reading of the
  // path (relative to the current folder, ".", "..", "/" for "\").
  const DWORD needed = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return given;
  std::wstring full(needed, L'\0');
  const DWORD length =
      ::GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return given;
  full.resize(length);
  if (HasPrefix(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace quillon
