// The names that Windows takes for a device rather than a file: CON, PRN,
// AUX, NUL, COM0..COM9, LPT0..LPT9 (and COM and LPT with a superscript 1, 2
// or 3), CONIN$ and CONOUT$. Windows reserves them in every folder, in any
// case, with any extension, and with spaces before the extension or the
// end: "C:\card\aux.ini", "nul .txt" and "Com1" all open a device, and
// opening one can wait for good (a serial port with nothing on it). Pure
// string work, so that it can be tested anywhere.

#ifndef QUILLON_CONFIG_WINDOWS_DEVICE_NAME_H_
#define QUILLON_CONFIG_WINDOWS_DEVICE_NAME_H_

#include <string_view>

namespace quillon {

// True when the last component of `path` (folders separated by "\" or "/",
// an optional drive "X:" first) is one of those names.
bool IsWindowsDeviceName(std::wstring_view path);

}  // namespace quillon

#endif  // QUILLON_CONFIG_WINDOWS_DEVICE_NAME_H_
