// The boot.ini file: nine CR LF-terminated text lines (the two entry keys,
// four names, four paths) followed by the text and background color words,
// each little-endian. No header, no padding, nothing after the last word: a
// text part of odd length puts the color words at an odd offset. Lines are
// counted from 1: the keys are line 1, the names lines 2..5, the paths 6..9.

#ifndef QUILLON_CONFIG_BOOT_INI_H_
#define QUILLON_CONFIG_BOOT_INI_H_

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/boot_config.h"
#include "config/file_system.h"

namespace quillon {

// The exact bytes of the file. Does not validate.
std::string FormatBootIni(const TBootConfig& config);

// Writes the file at `path`, replacing any file there atomically (see
// atomic_file.h). Throws TInvalidBootConfig before touching any file when
// the record cannot be carried, and TIoFailure when a file step fails.
void WriteBootIni(const std::filesystem::path& path, const TBootConfig& config,
                  TFileSystem& fs = RealFileSystem());

// Bytes that are no boot.ini. what() says where they stop being one, as in
// "line 6 has no CR LF".
class TMalformedBootIni : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest file ReadBootIni takes by default; twice what four 16 MiB
// names make.
inline constexpr std::size_t kMaxBootIniSize = std::size_t{128} << 20;

// The exact inverse of FormatBootIni, except that bit 0 of a color word is
// ignored. Anything else throws TMalformedBootIni.
TBootConfig ParseBootIni(std::string_view bytes);

// Reads and parses the file at `path`: TIoFailure when a file step fails,
// TMalformedBootIni when it is no boot.ini, no regular file ("it is a
// device", "it is a pipe"...: refused unread, never waited on), or larger
// than `maxSize` bytes (refused before it is read, or, for a file that says
// it is smaller than it is, once more than `maxSize` bytes have come).
// It keeps no state between calls: calls on several threads at once are
// safe where `fs` allows it, as the real one does.
TBootConfig ReadBootIni(const std::filesystem::path& path,
                        TFileSystem& fs = RealFileSystem(),
                        std::size_t maxSize = kMaxBootIniSize);

}  // namespace quillon

#endif  // QUILLON_CONFIG_BOOT_INI_H_
