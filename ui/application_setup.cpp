#include "ui/application_setup.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QSettings>
#include <QThreadPool>

#ifndef _WIN32
#include <dlfcn.h>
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

}  // namespace

void SetUpApplication() {
  QGuiApplication::setDesktopFileName(QUILLON_APP_ID);
#if defined(_WIN32)
  QApplication::setWindowIcon(WindowIcon());
  KeepNoSettings();
  LoadImagePluginsInBackground();
#else
  // The plugins on the icon's worker, once its sizes are decoded: one
  // thread less, and less memory, than on a worker of their own.
#ifdef QT_STATIC
  QApplication::setWindowIcon(WindowIcon());
#else
  QApplication::setWindowIcon(WindowIcon(LoadImagePlugins));
#endif
  KeepNoSettings();
#endif
  if (FontConfigReader().joinable()) FontConfigReader().join();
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
