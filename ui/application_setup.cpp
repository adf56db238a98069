#include "ui/application_setup.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QSettings>
#include <QThreadPool>

#include "ui/window_icon.h"

namespace quillon {

void SetUpApplication() {
  QGuiApplication::setDesktopFileName(QUILLON_APP_ID);
  QApplication::setWindowIcon(WindowIcon());
  KeepNoSettings();
  LoadImagePluginsInBackground();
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
  QThreadPool::globalInstance()->start([] {
    // Naming a format with detection on makes the reader ask every plugin
    // about it, which loads them all; an empty buffer gives it nothing to
    // decode.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader reader(&nothing, "png");
    reader.canRead();
  });
#endif
}

}  // namespace quillon
