#include "config/long_path_win.h"

namespace quillon {

namespace {

// CreateDirectoryW's limit, the lowest of the calls': a folder's path
// leaves room for an 8.3 name in it.
constexpr std::size_t kShortLimit = kWin32FolderNameLimit;

bool HasPrefix(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsLiteral(std::wstring_view name) {
  return HasPrefix(name, L"\\\\?\\") || HasPrefix(name, L"\\\\.\\");
}

}  // namespace

std::wstring Win32Path(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (given.size() < kShortLimit || IsLiteral(given)) return given;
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

bool IsPastWin32Limit(std::wstring_view name, std::size_t limit) {
  return name.size() >= limit && !IsLiteral(name);
}

}  // namespace quillon
