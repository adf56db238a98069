#include "config/windows_device_name.h"

#include <array>

namespace quillon {

namespace {

constexpr std::array<std::wstring_view, 6> kNames = {
    L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};

// ASCII only: Windows compares these names without the user's locale.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - 32 : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsPortDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' ||
         c == L'\u00B3';
}

}  // namespace

bool IsWindowsDeviceName(std::wstring_view path) {
  if (path.size() >= 2 && path[1] == L':' &&
      ((path[0] >= L'A' && path[0] <= L'Z') ||
       (path[0] >= L'a' && path[0] <= L'z'))) {
    path.remove_prefix(2);
  }
  if (const std::size_t slash = path.find_last_of(L"\\/");
      slash != std::wstring_view::npos) {
    path.remove_prefix(slash + 1);
  }
  // The name ends at its extension, or at a stream ("NUL:x"); spaces before
  // that are not part of it.
  std::wstring_view name = path.substr(0, path.find_first_of(L".:"));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  for (std::wstring_view device : kNames) {
    if (SameName(name, device)) return true;
  }
  return name.size() == 4 &&
         (SameName(name.substr(0, 3), L"COM") ||
          SameName(name.substr(0, 3), L"LPT")) &&
         IsPortDigit(name[3]);
}

}  // namespace quillon
