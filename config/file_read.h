// Reading a whole file with a bound on its size, for files that anything
// may have written. Like the calls in file_system.h it returns 0 or the OS
// error code (errno / GetLastError()) of the step that failed; every OS call
// goes through the TFileSystem it is given.

#ifndef QUILLON_CONFIG_FILE_READ_H_
#define QUILLON_CONFIG_FILE_READ_H_

#include <cstddef>
#include <filesystem>
#include <string>

#include "config/file_system.h"

namespace quillon {

// Reads the regular file at `path` into `bytes`. `kind` says what `path`
// names; anything but a regular file (a folder, a device, a pipe, a socket)
// is left unread, never waited on, with `bytes` empty. A file that holds
// more than `limit` bytes sets `tooLarge` and leaves `bytes` empty: refused
// before any byte is read when its size says so, and otherwise (a file
// that grew, or that says it is smaller than it is, as Linux's /proc does)
// once `limit` + 1 bytes have come.
int ReadFileUpTo(const std::filesystem::path& path, std::size_t limit,
                 std::string* bytes, TFileKind* kind, bool* tooLarge,
                 TFileSystem& fs = RealFileSystem());

}  // namespace quillon

#endif  // QUILLON_CONFIG_FILE_READ_H_
