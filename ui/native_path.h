// File names between Qt and the file calls. Qt holds names as text, but a
// Linux file name is bytes, and one that is not UTF-8 ("caf\xe9.ini", as
// written by older tools and cards filled elsewhere) reaches Qt with U+FFFD
// in place of each stray byte, which no longer names the file. These
// helpers get the bytes back: from a drop's URL, which carries them
// percent-encoded, and from a dialog's answer by matching each damaged
// part of the name against the entries of its folder. On Windows names
// are UTF-16 on both sides and pass unchanged.

#ifndef QUILLON_UI_NATIVE_PATH_H_
#define QUILLON_UI_NATIVE_PATH_H_

#include <filesystem>

class QByteArray;
class QString;

namespace quillon {

// The file `fileName` names. Where a part of it holds U+FFFD, the entry of
// its folder whose name shows as that part (there must be exactly one)
// takes its place; that lists folders, so it may wait on the card: call it
// off the window's thread.
std::filesystem::path NativePath(const QString& fileName);

// The local file that `uri`, one line of a drag's "text/uri-list", names,
// with its name's bytes as the URI carries them percent-encoded (QUrl
// turns those that are not UTF-8 into U+FFFD); empty for a URI that names
// no local file.
std::filesystem::path NativePathOfUri(const QByteArray& uri);

// The name as Qt shows it.
QString DisplayName(const std::filesystem::path& path);

}  // namespace quillon

#endif  // QUILLON_UI_NATIVE_PATH_H_
