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

// Reads the file at `path` into `bytes`. A file that holds more than
// `limit` bytes sets `tooLarge` and leaves `bytes` empty: one whose size
// the OS reports is refused before any byte is read, and one without a size
// (a device, a pipe) after `limit` + 1 bytes.
int ReadFileUpTo(const std::filesystem::path& path, std::size_t limit,
                 std::string* bytes, bool* tooLarge,
                 TFileSystem& fs = RealFileSystem());

}  // namespace quillon

#endif  // QUILLON_CONFIG_FILE_READ_H_
