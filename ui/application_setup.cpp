#include "ui/application_setup.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

#include "ui/window_icon.h"

namespace quillon {

void SetUpApplication() {
  QGuiApplication::setDesktopFileName(QUILLON_APP_ID);
  QApplication::setWindowIcon(WindowIcon());
  LoadImagePluginsInBackground();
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
