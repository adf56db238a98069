/*
 * Turns Qt's text names and drag URIs into filesystem paths and back, with one set of functions
 * for Windows and one for systems whose names are bytes. On Windows the text passes as wide
 * strings. Elsewhere a name with replacement characters is rebuilt one part at a time against its
 * folder, and a URI's path is percent-decoded straight to bytes, never through a QString.
 */
#include "ui/native_path.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <system_error>

namespace quillon {

#ifdef _WIN32

std::filesystem::path NativePath(const QString& fileName) {
  return std::filesystem::path(fileName.toStdWString());
}

std::filesystem::path NativePathOfUri(const QByteArray& uri) {
  const QUrl url = QUrl::fromEncoded(uri.trimmed());
  if (!url.isLocalFile()) return {};
  return NativePath(url.toLocalFile());
}

QString DisplayName(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

#else

namespace {

std::filesystem::path FromBytes(const QByteArray& bytes) {
  return std::filesystem::path(bytes.toStdString());
}

// The one entry of `folder` that shows as `shown`, or `shown` encoded.
std::filesystem::path MatchEntry(const std::filesystem::path& folder,
                                 const QString& shown) {
  std::filesystem::path match;
  int matches = 0;
  // With an error_code a folder that can't be listed ends the loop instead of throwing.
  std::error_code error;
  for (std::filesystem::directory_iterator it(
           folder.empty() ? std::filesystem::path(".") : folder, error);
       !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    // The iterator's paths start with the folder, so only the last part is compared.
    const std::filesystem::path name = it->path().filename();
    if (QFile::decodeName(QByteArray::fromStdString(name.native())) == shown) {
      match = name;
      ++matches;
    }
  }
  // If "caf\xe9" and "caf\xe8" both lie here, they show alike; neither is picked and the shown
  // text is encoded instead.
  return matches == 1 ? match : FromBytes(QFile::encodeName(shown));
}

}  // namespace

std::filesystem::path NativePath(const QString& fileName) {
  if (!fileName.contains(QChar::ReplacementCharacter)) {
    return FromBytes(QFile::encodeName(fileName));
  }
  std::filesystem::path path;
  const QStringList parts = fileName.split('/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    // "/a" splits into an empty part and "a", so an empty first part means the root; later empty
    // parts, from doubled slashes, are dropped.
    if (i == 0 && part.isEmpty()) {
      path = "/";
    } else if (part.contains(QChar::ReplacementCharacter)) {
      // `path` already holds the real bytes of the folders above, so a damaged folder name can
      // lead on to a damaged file name.
      path /= MatchEntry(path, part);
    } else if (!part.isEmpty()) {
      path /= FromBytes(QFile::encodeName(part));
    }
  }
  return path;
}

std::filesystem::path NativePathOfUri(const QByteArray& uri) {
  const QByteArray line = uri.trimmed();
  const QUrl url = QUrl::fromEncoded(line);
  if (!url.isLocalFile()) return {};
  // "file:", then "//" and a host (often none) when there is one, then
  // the path, whose bytes are kept as encoded.
  qsizetype path = line.indexOf(':') + 1;
  if (line.mid(path, 2) == "//") path = line.indexOf('/', path + 2);
  if (path < 0) return {};
  QByteArray encoded = line.mid(path);
  // A query or fragment is no part of the name (a '?' in it is encoded).
  for (const char end : {'?', '#'}) {
    if (const qsizetype at = encoded.indexOf(end); at >= 0)
      encoded.truncate(at);
  }
  return FromBytes(QByteArray::fromPercentEncoding(encoded));
}

QString DisplayName(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

#endif

}  // namespace quillon
