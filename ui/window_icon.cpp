#include "ui/window_icon.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>

#include <utility>

namespace quillon {

#ifdef _WIN32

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

#else

QIcon WindowIcon() {
  QIcon icon;
  QDirIterator png(":/icons", {"*.png"}, QDir::Files,
                   QDirIterator::Subdirectories);
  while (png.hasNext()) {
    // Decoded here, as PNG, and not through QIcon::addFile, which has
    // every image-format plugin loaded (on this thread, before the window
    // exists) to ask each whether it knows the file. The window system
    // asks for every size when the window is first shown anyway.
    QImageReader reader(png.next(), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // Moved, not copied: the pixmap takes the decoded pixels as they are.
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

#endif

}  // namespace quillon
