#include "ui/window_icon.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillon {

QIcon WindowIcon() {
  static const QRegularExpression kSizeFolder("^(\\d+)x(\\d+)$");
  QIcon icon;
  QDirIterator png(":/icons", {"*.png"}, QDir::Files,
                   QDirIterator::Subdirectories);
  while (png.hasNext()) {
    const QString file = png.next();
    const QRegularExpressionMatch size =
        kSizeFolder.match(QFileInfo(file).dir().dirName());
    // With its size given, QIcon reads the file when the size is wanted;
    // without it, it decodes the file at once to learn the size.
    if (size.hasMatch()) {
      icon.addFile(file,
                   QSize(size.captured(1).toInt(), size.captured(2).toInt()));
    } else {
      icon.addFile(file);
    }
  }
  return icon;
}

}  // namespace quillon
