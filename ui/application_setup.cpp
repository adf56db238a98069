#include "ui/application_setup.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QSettings>
#include <QThreadPool>

#ifndef _WIN32
#include <dlfcn.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>

#include <future>
#include <memory>
#endif

#include <thread>

#include "ui/window_icon.h"

namespace quillon {

namespace {

// Joined at the latest when the program ends.
std::thread& FontConfigReader() {
  static struct TReader {
    std::thread thread;
    ~TReader() {
      if (thread.joinable()) thread.join();
    }
  } reader;
  return reader.thread;
}

#ifndef QT_STATIC
// Has every image-format plugin loaded.
void LoadImagePlugins() {
  // Naming a format with detection on makes the reader ask every plugin
  // about it, which loads them all; an empty buffer gives it nothing to
  // decode.
  QBuffer nothing;
  nothing.open(QIODevice::ReadOnly);
  QImageReader reader(&nothing, "png");
  reader.canRead();
}
#endif

#ifndef _WIN32
// The picture from which the Fusion style draws every group box's frame.
constexpr char kGroupBoxFrame[] =
    ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";

// The frame, decoded on the icon's worker; taken by CacheFirstPaintPictures.
std::future<QImage>& GroupBoxFrame() {
  static std::future<QImage> frame;
  return frame;
}

// The key under which QPixmap::load (Qt 6.4) caches a file's pixmap: its
// path, modification time, size and pixmap type, each number as the hex
// digits of its bytes in memory order, low nibble first.
QString PixmapCacheKey(const QFileInfo& file) {
  QString key = "qt_pixmap" + file.absoluteFilePath();
  const auto appendHex = [&key](const auto value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
      key += QChar(u"0123456789abcdef"[bytes[i] & 0xf]);
      key += QChar(u"0123456789abcdef"[bytes[i] >> 4]);
    }
  };
  appendHex(static_cast<uint>(file.lastModified().toSecsSinceEpoch()));
  appendHex(static_cast<quint64>(file.size()));
  appendHex(static_cast<uint>(0));  // QPlatformPixmap::PixmapType
  return key;
}
#endif

}  // namespace

void SetUpApplication() {
  QGuiApplication::setDesktopFileName(QUILLON_APP_ID);
#if defined(_WIN32)
  QApplication::setWindowIcon(WindowIcon());
  LoadImagePluginsInBackground();
#else
  // The plugins on the icon's worker, once its sizes are decoded: one
  // thread less, and less memory, than on a worker of their own.
  // The group box frame first, as PNG without asking the plugins: the
  // first paint wants it soonest.
  auto frame = std::make_shared<std::promise<QImage> >();
  GroupBoxFrame() = frame->get_future();
  const auto decodeFrame = [frame] {
    QImageReader reader(QString::fromLatin1(kGroupBoxFrame), "png");
    reader.setAutoDetectImageFormat(false);
    frame->set_value(reader.read());
  };
#ifdef QT_STATIC
  QApplication::setWindowIcon(WindowIcon(decodeFrame, nullptr));
#else
  QApplication::setWindowIcon(WindowIcon(decodeFrame, LoadImagePlugins));
#endif
#endif
  KeepNoSettings();
  if (FontConfigReader().joinable()) FontConfigReader().join();
}

void CacheFirstPaintPictures() {
#ifndef _WIN32
  std::future<QImage>& frame = GroupBoxFrame();
  if (!frame.valid()) return;
  QImage image = frame.get();
  const QFileInfo file(QString::fromLatin1(kGroupBoxFrame));
  // As QPixmap::load would make it from the same decoded image, under the
  // key where the style's load looks first.
  if (!image.isNull() && file.exists()) {
    QPixmapCache::insert(PixmapCacheKey(file),
                         QPixmap::fromImage(std::move(image)));
  }
#endif
}

void ReadFontConfigInBackground() {
#ifndef _WIN32
  // Looked up, not linked: the library is Qt's, loaded with it (where Qt
  // was built without it there is nothing to read ahead).
  using TFcInit = int (*)();
  const auto init = reinterpret_cast<TFcInit>(dlsym(RTLD_DEFAULT, "FcInit"));
  if (init != nullptr && !FontConfigReader().joinable()) {
    FontConfigReader() = std::thread(init);
  }
#endif
}

void KeepNoSettings() {
#ifndef _WIN32
  // Settings files go in a folder that cannot be: /dev/null is no folder,
  // so nothing is read from there and every write fails, quietly.
  for (const QSettings::Format format :
       {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope :
         {QSettings::UserScope, QSettings::SystemScope}) {
      QSettings::setPath(format, scope, "/dev/null");
    }
  }
#endif
}

void LoadImagePluginsInBackground() {
#ifndef QT_STATIC
  QThreadPool::globalInstance()->start(LoadImagePlugins);
#endif
}

}  // namespace quillon
