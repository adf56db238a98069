#include "config/file_read.h"

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

// The first read of a file whose size the OS does not report.
constexpr std::size_t kFirstChunk = 64 * 1024;

int ReadUpTo(TFileHandle handle, std::size_t limit, std::string* bytes,
             bool* tooLarge) {
  bool sized = false;
  std::uint64_t fileSize = 0;
  if (const int error = read_calls::Size(handle, &sized, &fileSize)) {
    return error;
  }
  if (sized && fileSize > limit) {
    *tooLarge = true;
    return 0;
  }
  // One byte more than the size, so that a file that grew is still read
  // to its end and a full buffer means more than `limit`.
  std::string buffer(sized ? static_cast<std::size_t>(fileSize) + 1
                           : std::min(kFirstChunk, limit + 1),
                     '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == buffer.size()) {
      if (used > limit) {
        *tooLarge = true;
        return 0;
      }
      buffer.resize(std::min(std::max(2 * used, kFirstChunk), limit + 1));
    }
    std::size_t got = 0;
    if (const int error = read_calls::Read(handle, buffer.data() + used,
                                           buffer.size() - used, &got)) {
      return error;
    }
    if (got == 0) break;
    used += got;
  }
  if (used > limit) {
    *tooLarge = true;
    return 0;
  }
  buffer.resize(used);
  *bytes = std::move(buffer);
  return 0;
}

}  // namespace

int ReadFileUpTo(const std::filesystem::path& path, std::size_t limit,
                 std::string* bytes, bool* tooLarge) {
  bytes->clear();
  *tooLarge = false;
  TFileHandle handle;
  if (const int error = read_calls::Open(path, &handle)) return error;
  int error = ReadUpTo(handle, limit, bytes, tooLarge);
  if (const int closing = RealFileSystem().Close(handle); error == 0) {
    error = closing;
  }
  if (error != 0 || *tooLarge) bytes->clear();
  return error;
}

}  // namespace quillon
