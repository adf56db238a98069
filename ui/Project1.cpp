// Program entry: the application, the main window, the event loop. The
// program ends when the window is closed.

#include <QApplication>

#include "ui/Unit1.h"
#include "ui/application_setup.h"

int main(int argc, char** argv) {
  // Read meanwhile: what the window's font needs, ahead of the window.
  quillon::ReadFontConfigInBackground();
  QApplication application(argc, argv);
  quillon::SetUpApplication();
  quillon::TForm1 form;
  quillon::CacheFirstPaintPictures();
  form.show();
  // Window managers activate a new window themselves; on a bare X server
  // (or under one that does not) the window would not get the keyboard.
  form.activateWindow();
  return application.exec();
}
