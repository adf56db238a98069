// Paths for the Windows file calls, whatever their length. A path of
// MAX_PATH characters or more reaches the calls only in the "\\?\" form
// (unless both the program's manifest and the system's policy allow long
// paths), so such a path is made absolute and given that form; shorter
// paths pass as they are, with the usual Win32 reading of "." and "..",
// trailing dots and spaces.

#ifndef QUILLON_CONFIG_LONG_PATH_WIN_H_
#define QUILLON_CONFIG_LONG_PATH_WIN_H_

#include <filesystem>
#include <string>

namespace quillon {

// `path` as the Windows file calls take it. A path that cannot be made
// absolute is passed as it is, for the call to report.
std::wstring Win32Path(const std::filesystem::path& path);

}  // namespace quillon

#endif  // QUILLON_CONFIG_LONG_PATH_WIN_H_
