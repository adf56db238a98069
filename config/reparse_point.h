// The target of a Windows symbolic link or mount point (a junction, or a
// drive mounted in a folder), read from the reparse data that
// FSCTL_GET_REPARSE_POINT gives back: a little-endian header (tag, data
// length), the offsets and lengths of two UTF-16 names, the substitute
// name (what the system follows) and the print name (what it shows), and,
// for a symbolic link only, its flags before the names. Pure byte work,
// so that it can be tested anywhere, on buffers made to be wrong.

#ifndef QUILLON_CONFIG_REPARSE_POINT_H_
#define QUILLON_CONFIG_REPARSE_POINT_H_

#include <span>
#include <string>

namespace quillon {

enum class TReparseLink {
  kLink,
  // Any other reparse point (a cloud file, a deduplicated one): the file
  // itself.
  kNotALink,
  // Cut short, or names that run past the data, or an empty or odd-sized
  // name: no target can be trusted.
  kMalformed,
};

// The link's target in `target`, as the Win32 calls take it: a relative
// symbolic link's as it is stored (relative to the link's folder, or to
// its drive's root when it starts with "\"); an absolute one's, and a
// mount point's, stored as an NT path, with its "\??\" made the usual
// form: "\??\C:\card" is "C:\card", "\??\UNC\server\share" is
// "\\server\share", anything else there (a volume, "\??\Volume{...}\")
// "\\?\Volume{...}\", and a path of the NT namespace ("\Device\...")
// "\\?\GLOBALROOT\Device\...".
TReparseLink ParseReparseLink(std::span<const unsigned char> data,
                              std::u16string* target);

}  // namespace quillon

#endif  // QUILLON_CONFIG_REPARSE_POINT_H_
