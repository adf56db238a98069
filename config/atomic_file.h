// Replacing a file's whole content so that the user never loses the file
// they had: the bytes go to a new file in the same folder, are flushed to
// the medium (the folder first, so that the room the new file takes is
// recorded there before its entry names it), read back from it and
// compared, and only then take the target's place in one rename. When
// ReplaceFileAtomically returns, the new content is on the medium as it was
// meant, under the target's name; when it throws before the rename, the target
// is exactly as it was (old content, or still absent) and no temporary file is
// left. A medium that gives back other bytes than it was given fails as an I/O
// error of its own (BadDataCode()).
//
// The rename is the point of no return. The file it replaces is held from
// just before it, so that its room is not freed while the medium may still
// name it. After the rename, in this order: the renamed file is flushed
// (from then on the medium names the new content), the old file is let go,
// the new file is closed, and the folder is flushed (the temporary name's
// removal and the old file's freed room reach the medium). Each of these
// can still fail: the new file is then already in place under the
// target's name, whole and verified, and the failure is still reported.
// When the flush of the renamed file fails, a pulled card may come back
// with the old file or the new one; after it, with the new one.
//
// What a pulled card holds at every step was measured on Linux's vfat
// driver and through fusefat; the README says what, per driver.
//
// The target's rules:
// - a symbolic link is followed, up to 40 links: the file it finally names
//   is replaced (or created, for a dangling link), the link stays; on
//   POSIX, one in a sticky, world-writable folder only when the writer or
//   the folder's owner owns it, as the kernel's fs.protected_symlinks has
//   it: another user's fails with access denied;
// - an existing target must be a regular file this process may write; a
//   read-only one fails with access denied, a folder with the platform's
//   code for it;
// - an existing file keeps its permissions where the file system holds
//   them (a FAT card holds none); a new one gets the mode new files get.
//
// Before it writes, the call removes the temporary files that writers
// which are gone (killed, or cut off by a pulled card) left in the
// target's folder; a temporary file that a running writer still has open
// is left alone, and no other name is ever touched.
//
// Failures are TIoFailure with the OS code of the step that failed.

#ifndef QUILLON_CONFIG_ATOMIC_FILE_H_
#define QUILLON_CONFIG_ATOMIC_FILE_H_

#include <filesystem>
#include <span>
#include <string_view>

#include "config/file_system.h"

namespace quillon {

// The new content is the pieces one after the other.
void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::span<const std::string_view> pieces,
                           TFileSystem& fs = RealFileSystem());
void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::string_view bytes,
                           TFileSystem& fs = RealFileSystem());

// The name pattern of the temporary files, ".bootini-<16 hex digits>.tmp",
// kept short so that it fits wherever the target's own name does.
bool IsTemporaryFileName(const std::filesystem::path& name);

}  // namespace quillon

#endif  // QUILLON_CONFIG_ATOMIC_FILE_H_
