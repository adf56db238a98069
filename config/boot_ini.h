// The boot.ini file: nine CR LF-terminated text lines (the two entry keys,
// four names, four paths) followed by the text and background color words,
// each little-endian. No header, no padding, nothing after the last word: a
// text part of odd length puts the color words at an odd offset.

#ifndef QUILLON_CONFIG_BOOT_INI_H_
#define QUILLON_CONFIG_BOOT_INI_H_

#include <filesystem>
#include <string>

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

}  // namespace quillon

#endif  // QUILLON_CONFIG_BOOT_INI_H_
