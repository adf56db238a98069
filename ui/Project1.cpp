// Program entry: the application, the main window, the event loop. The
// program ends when the window is closed.

#include <QApplication>

#include "ui/Unit1.h"
#include "ui/error_display.h"
#include "ui/window_icon.h"
#include "ui/windows_1252.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QUILLON_APP_ID);
  QApplication::setWindowIcon(quillon::WindowIcon());
  // Without the converter every edit would refuse every character.
  if (!quillon::HasWindows1252()) {
    quillon::ShowError(
        "This build of Qt cannot convert text to Windows-1252, the character "
        "set of boot.ini");
    return 1;
  }
  quillon::TForm1 form;
  form.show();
  // Window managers activate a new window themselves; on a bare X server
  // (or under one that does not) the window would not get the keyboard.
  form.activateWindow();
  return application.exec();
}
