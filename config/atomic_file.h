// Replacing a file's whole content so that the user never loses the file
// they had: the bytes go to a new file in the same folder, are flushed to
// the medium, and only then take the target's place in one rename. When
// ReplaceFileAtomically returns, the new content is on the medium; when it
// throws, the target is exactly as it was (old content, or still absent)
// and no temporary file is left. The one step past the point of no return
// is the final flush of the folder: if that fails, the new file is already
// in place, whole, but its rename may not have reached the medium, and the
// failure is still reported.
//
// The target's rules:
// - a symbolic link is followed: the file it names is replaced, the link
//   stays;
// - an existing target must be a regular file this process may write; a
//   read-only one fails with access denied, a folder with the platform's
//   code for it;
// - an existing file keeps its permissions; a new one gets the mode that
//   new files get.
//
// Failures are TIoFailure with the OS code of the step that failed.

#ifndef QUILLON_CONFIG_ATOMIC_FILE_H_
#define QUILLON_CONFIG_ATOMIC_FILE_H_

#include <filesystem>
#include <string_view>

#include "config/file_system.h"

namespace quillon {

void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::string_view bytes,
                           TFileSystem& fs = RealFileSystem());

// The name pattern of the temporary files, ".bootini-<hex>.tmp", kept short
// so that it fits wherever the target's own name does.
bool IsTemporaryFileName(const std::filesystem::path& name);

}  // namespace quillon

#endif  // QUILLON_CONFIG_ATOMIC_FILE_H_
