// The floor of the program's start on Linux: a bare Qt Widgets window of the
// form's size and place showing one label, and nothing else: no code of
// the tool, only what every Qt window pays. Built by this project with the
// same compiler, flags and Qt as quillon-conf, and started as a whole
// process by process_startup_bench. It ends when its window is closed.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare");
  window.setFixedSize(580, 446);
  window.move(194, 115);
  // Text needs fonts: a window without any would be below the floor that
  // every real window stands on.
  QLabel label("Bare", &window);
  label.move(8, 8);
  window.show();
  return application.exec();
}
