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
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/wine_startup_common.h"
#include "ui/Unit1.h"
#include "ui/application_setup.h"

namespace {

// Notes the window's first exposure, and writes the result right after its
// first paint has been done.
class TFirstPaint : public QObject {
 public:
  TFirstPaint(QWidget* window, std::string resultFile)
      : window_(window), resultFile_(std::move(resultFile)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
        exposedMs_ < 0 && window_->windowHandle()->isExposed()) {
      exposedMs_ = quillon::bench::MsSinceProcessStart();
    }
    if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: runs once this paint, children and flush included, is over.
      QTimer::singleShot(0, [this] {
        const double painted = quillon::bench::MsSinceProcessStart();
        const bool ok = quillon::bench::WriteResult(
            resultFile_, exposedMs_ < 0 ? painted : exposedMs_, painted);
        QCoreApplication::exit(ok ? 0 : 1);
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::string resultFile_;
  double exposedMs_ = -1;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_startup_child form|bare RESULT_FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  QApplication application(argc, argv);
  std::unique_ptr<QWidget> window;
  if (kind == "form") {
    quillon::SetUpApplication();
    window = std::make_unique<quillon::TForm1>();
  } else if (kind == "bare") {
    window = std::make_unique<QWidget>();
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle("Bare");
    window->setFixedSize(580, 446);
    window->move(194, 115);
    // Text needs fonts: a window without any would be below the floor
    // that every real window stands on.
    auto* label = new QLabel("Bare", window.get());
    label->move(8, 8);
  } else {
    std::fprintf(stderr, "wine_startup_child: no kind %s\n", kind.c_str());
    return 2;
  }
  TFirstPaint firstPaint(window.get(), argv[2]);
  window->installEventFilter(&firstPaint);
  window->winId();  // the window's QWindow, to watch its exposure
  window->windowHandle()->installEventFilter(&firstPaint);
  window->show();
  window->activateWindow();
  return application.exec();
}
