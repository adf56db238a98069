#include "config/file_read.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quillon {

namespace {

// How far a buffer grows at least, once a file holds more than it said.
constexpr std::size_t kMinChunk = 64 * 1024;

int ReadUpTo(TFileSystem& fs, TFileHandle handle, std::uint64_t fileSize,
             std::size_t limit, std::string* bytes, bool* tooLarge) {
  if (fileSize > limit) {
    *tooLarge = true;
    return 0;
  }
  // One byte more than the size, so that a file that grew is still read
  // to its end and a full buffer means more than `limit`.
  const std::size_t most =
      limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  std::string buffer(static_cast<std::size_t>(fileSize) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == buffer.size()) {
      if (used > limit) {
        *tooLarge = true;
        return 0;
      }
      buffer.resize(std::min(std::max(2 * used, kMinChunk), most));
    }
    std::size_t got = 0;
    if (const int error = fs.Read(handle, used, buffer.data() + used,
                                  buffer.size() - used, &got)) {
      return error;
    }
    if (got == 0) break;
    used += got;
  }
  // The end came before the buffer was full, so within `limit`.
  buffer.resize(used);
  *bytes = std::move(buffer);
  return 0;
}

}  // namespace

int ReadFileUpTo(const std::filesystem::path& path, std::size_t limit,
                 std::string* bytes, TFileKind* kind, bool* tooLarge,
                 TFileSystem& fs) {
  bytes->clear();
  *tooLarge = false;
  TFileHandle handle = 0;
  TFileStatus status;
  if (const int error = fs.OpenForReading(path, &handle, &status)) {
    return error;
  }
  *kind = status.kind;
  // Nothing else was left open.
  if (status.kind != TFileKind::kRegular) return 0;
  int error = ReadUpTo(fs, handle, status.size, limit, bytes, tooLarge);
  if (const int closing = fs.Close(handle); error == 0) {
    error = closing;
  }
  if (error != 0 || *tooLarge) bytes->clear();
  return error;
}

}  // namespace quillon
