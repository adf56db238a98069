#include "ui/window_icon.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <QHash>
#endif

namespace quillon {

namespace {

// The pixels per point of what `painter` paints on, as Qt's own icons take
// it: an icon paints its pixmap for the device's pixels.
qreal DeviceRatio(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return device != nullptr ? device->devicePixelRatio()
                           : qApp->devicePixelRatio();
}

}  // namespace

#ifdef _WIN32

namespace {

// A PNG of the icon, and the size its folder names (invalid if none).
struct TIconFile {
  QString file;
  QSize size;
};

// Qt's own icon of the files: QIcon::addFile decodes each file it is
// given, with its size or without.
QIcon IconOfFiles(const QList<TIconFile>& files) {
  QIcon icon;
  for (const TIconFile& png : files) icon.addFile(png.file, png.size);
  return icon;
}

// Qt 6.4's QIcon::addFile decodes every size, the 256-pixel one too,
// before the window exists; Windows asks the window's icon for two sizes
// (the caption's and the task bar's) when the window is made. This engine
// decodes a file when its size is first wanted, and picks and scales the
// sizes as Qt's own engine does for files of one scale in the normal mode.
// The other modes, whose pixmaps Qt's style derives, are asked of Qt's own
// icon of the same files, built then.
class TLazyFilesIconEngine final : public QIconEngine {
 public:
  explicit TLazyFilesIconEngine(QList<TIconFile> files)
      : files_(std::move(files)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
             QIcon::State state) override {
    const qreal ratio = DeviceRatio(*painter);
    painter->drawPixmap(rect,
                        scaledPixmap(rect.size() * ratio, mode, state, ratio));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const TIconFile* best = BestMatch(size);
    return best != nullptr ? Fitted(best->size, size) : QSize();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // Every file is of scale 1, so the scale picks nothing.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal) override {
    if (mode != QIcon::Normal) {
      if (full_.isNull()) full_ = IconOfFiles(files_);
      return full_.pixmap(size, 1.0, mode, state);
    }
    const TIconFile* best = BestMatch(size);
    if (best == nullptr) return QPixmap();
    QPixmap& decoded = decoded_[best->file];
    if (decoded.isNull()) decoded = QPixmap(best->file);
    const QSize fitted = Fitted(decoded.size(), size);
    return decoded.size() == fitted
               ? decoded
               : decoded.scaled(fitted, Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (const TIconFile& png : files_) sizes << png.size;
    return sizes;
  }

  bool isNull() override { return files_.isEmpty(); }

  QIconEngine* clone() const override {
    return new TLazyFilesIconEngine(*this);
  }

 private:
  static int Area(QSize size) { return size.width() * size.height(); }

  // Qt's choice: the smallest at least as large as `size`, else the
  // largest; of two alike, the later file.
  const TIconFile* BestMatch(QSize size) const {
    const TIconFile* best = nullptr;
    for (const TIconFile& png : files_) {
      if (best != nullptr) {
        const int a = Area(png.size), b = Area(best->size);
        const int chosen =
            std::min(a, b) >= Area(size) ? std::min(a, b) : std::max(a, b);
        if (chosen != a) continue;
      }
      best = &png;
    }
    return best;
  }

  // `actual` made to fit in `size`, keeping its shape.
  static QSize Fitted(QSize actual, QSize size) {
    if (!actual.isNull() &&
        (actual.width() > size.width() || actual.height() > size.height())) {
      actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
  }

  QList<TIconFile> files_;
  QHash<QString, QPixmap> decoded_;
  QIcon full_;
};

}  // namespace

QIcon WindowIcon() {
  static const QRegularExpression kSizeFolder("^(\\d+)x(\\d+)$");
  QList<TIconFile> files;
  bool allSized = true;
  QDirIterator png(":/icons", {"*.png"}, QDir::Files,
                   QDirIterator::Subdirectories);
  while (png.hasNext()) {
    const QString file = png.next();
    const QRegularExpressionMatch size =
        kSizeFolder.match(QFileInfo(file).dir().dirName());
    files.append({file, size.hasMatch() ? QSize(size.captured(1).toInt(),
                                                size.captured(2).toInt())
                                        : QSize()});
    allSized = allSized && size.hasMatch();
  }
  if (files.isEmpty()) return QIcon();
  // A file of no size is decoded to learn it, as Qt does.
  return allSized ? QIcon(new TLazyFilesIconEngine(std::move(files)))
                  : IconOfFiles(files);
}

#else

namespace {

using TImages = QList<QImage>;
using TPromise = std::promise<TImages>;

// The icon's sizes, decoded on a worker of QThreadPool::globalInstance()
// while the window is being built; the first question asked of the icon
// (the window system's, when the window is created) waits for them. Then
// it answers as an icon of those pixmaps: every call goes to that icon.
class TDecodedIconEngine : public QIconEngine {
 public:
  explicit TDecodedIconEngine(std::future<TImages> images)
      : state_(std::make_shared<TState>()) {
    state_->images = std::move(images);
  }

  QIconEngine* clone() const override { return new TDecodedIconEngine(*this); }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode,
                   QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state).size();
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
             QIcon::State state) override {
    painter->drawPixmap(rect, Icon().pixmap(rect.size() * DeviceRatio(*painter),
                                            1.0, mode, state));
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }

  bool isNull() override { return false; }

 private:
  struct TState {
    std::future<TImages> images;
    std::optional<QIcon> icon;
  };

  const QIcon& Icon() {
    if (!state_->icon) {
      QIcon icon;
      TImages images = state_->images.get();
      // Moved, not copied: the pixmaps take the decoded pixels as they are.
      for (QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
      }
      state_->icon = icon;
    }
    return *state_->icon;
  }

  // Shared by the copies that QIcon makes: decoded once, for all.
  std::shared_ptr<TState> state_;
};

}  // namespace

QIcon WindowIcon() { return WindowIcon(nullptr, nullptr); }

QIcon WindowIcon(std::function<void()> before, std::function<void()> then) {
  QStringList files;
  QDirIterator png(":/icons", {"*.png"}, QDir::Files,
                   QDirIterator::Subdirectories);
  while (png.hasNext()) files << png.next();
  if (files.isEmpty()) {
    if (before || then) {
      QThreadPool::globalInstance()->start([before, then] {
        if (before) before();
        if (then) then();
      });
    }
    return QIcon();
  }
  auto decoded = std::make_shared<TPromise>();
  std::future<TImages> images = decoded->get_future();
  QThreadPool::globalInstance()->start([decoded, files, before, then] {
    if (before) before();
    TImages images;
    for (const QString& file : files) {
      // As PNG, and not as QIcon::addFile reads, which has every
      // image-format plugin loaded to ask each whether it knows the file.
      QImageReader reader(file, "png");
      reader.setAutoDetectImageFormat(false);
      QImage image = reader.read();
      if (image.isNull()) continue;
      // In the format of a pixmap with alpha, premultiplied, so that the
      // window's thread makes the pixmap without converting it; converted
      // in place, without a second copy of the pixels.
      image.convertTo(QImage::Format_ARGB32_Premultiplied);
      images << std::move(image);
    }
    decoded->set_value(std::move(images));
    if (then) then();
  });
  return QIcon(new TDecodedIconEngine(std::move(images)));
}

#endif

}  // namespace quillon
