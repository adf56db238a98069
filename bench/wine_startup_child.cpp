// One start of a Windows window, for wine_startup_bench.sh: the form as the
// program shows it, or a bare Qt window of the same kind (the form's window
// flags, size and place) showing one label, from the same executable.
//
//   wine_startup_child KIND RESULT_FILE    (KIND is "form" or "bare")
//
// Writes to RESULT_FILE, in ms from the process's creation (GetProcessTimes),
// the window's first exposure and the end of its first full paint, then the
// peak working set in kB (GetProcessMemoryInfo). Then it quits.

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/first_paint.h"
#include "bench/wine_startup_common.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_startup_child form|bare RESULT_FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  QApplication application(argc, argv);
  // The bare window is of the form's kind, whose flags decide what Qt's
  // Windows platform does at the start.
  const std::unique_ptr<QWidget> window = quillon::bench::MakeStartupWindow(
      kind, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                Qt::MSWindowsFixedSizeDialogHint);
  if (!window) {
    std::fprintf(stderr, "wine_startup_child: no kind %s\n", kind.c_str());
    return 2;
  }
  const std::string resultFile = argv[2];
  return quillon::bench::RunToFirstPaint(
      window.get(), quillon::bench::MsSinceProcessStart,
      [&resultFile](double exposedMs, double paintedMs) {
        return quillon::bench::WriteResult(resultFile, exposedMs, paintedMs)
                   ? 0
                   : 1;
      });
}
