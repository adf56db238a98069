// Reading a whole file with a bound on its size, for files that anything
// may have written. Like the calls in file_system.h it returns 0 or the OS
// error code (errno / GetLastError()) of the step that failed.

#ifndef QUILLON_CONFIG_FILE_READ_H_
#define QUILLON_CONFIG_FILE_READ_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "config/file_system.h"

namespace quillon {

// Reads the file at `path` into `bytes`. A file that holds more than
// `limit` bytes sets `tooLarge` and leaves `bytes` empty: one whose size
// the OS reports is refused before any byte is read, and one without a size
// (a device, a pipe) after `limit` + 1 bytes.
int ReadFileUpTo(const std::filesystem::path& path, std::size_t limit,
                 std::string* bytes, bool* tooLarge);

// The OS calls under ReadFileUpTo, one implementation per OS; the handle
// is closed with RealFileSystem().Close().
namespace read_calls {

// Opens an existing file for reading; on POSIX a pipe without a writer
// then reads as empty instead of waiting for one.
int Open(const std::filesystem::path& path, TFileHandle* handle);
// The size of a file that has one; `sized` is false for a device or pipe.
int Size(TFileHandle handle, bool* sized, std::uint64_t* size);
// Reads up to `size` bytes; `got` is 0 at the end of the file.
int Read(TFileHandle handle, char* data, std::size_t size, std::size_t* got);

}  // namespace read_calls

}  // namespace quillon

#endif  // QUILLON_CONFIG_FILE_READ_H_
