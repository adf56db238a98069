// What the child programs of both start-up benchmarks share: the window a
// start shows, and the watch on its first exposure and first paint. Each
// program brings its own clock and its own way of reporting.

#ifndef QUILLON_BENCH_FIRST_PAINT_H_
#define QUILLON_BENCH_FIRST_PAINT_H_

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/Unit1.h"
#include "ui/application_setup.h"

namespace quillon::bench {

// The window of `kind`: "form", the program's window, set up as the
// program sets it up; "bare", the floor, a window of the form's size and
// place with `bareFlags`, showing one label. Null for any other kind.
inline std::unique_ptr<QWidget> MakeStartupWindow(
    const std::string& kind, Qt::WindowFlags bareFlags = Qt::Window) {
  if (kind == "form") {
    SetUpApplication();
    auto form = std::make_unique<TForm1>();
    CacheFirstPaintPictures();
    return form;
  }
  if (kind != "bare") return nullptr;
  auto window = std::make_unique<QWidget>();
  window->setWindowFlags(bareFlags);
  window->setWindowTitle("Bare");
  window->setFixedSize(580, 446);
  window->move(194, 115);
  // Text needs fonts: a window without any would be below the floor that
  // every real window stands on.
  auto* label = new QLabel("Bare", window.get());
  label->move(8, 8);
  return window;
}

// Shows `window`, activates it, and runs the event loop until its first
// paint, children and flush included, is over. Then it calls
// report(exposed, painted), both read from `now` (painted stands for
// exposed if no exposure came first), and returns what report returns, as
// the exit code.
inline int RunToFirstPaint(QWidget* window, std::function<double()> now,
                           std::function<int(double, double)> report) {
  class TWatch : public QObject {
   public:
    TWatch(QWidget* window, std::function<double()> now,
           std::function<int(double, double)> report)
        : window_(window), now_(std::move(now)), report_(std::move(report)) {}

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == window_->windowHandle() &&
          event->type() == QEvent::Expose && exposed_ < 0 &&
          window_->windowHandle()->isExposed()) {
        exposed_ = now_();
      }
      if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        // Queued: runs once this paint is over.
        QTimer::singleShot(0, [this] {
          const double painted = now_();
          QCoreApplication::exit(
              report_(exposed_ < 0 ? painted : exposed_, painted));
        });
      }
      return false;
    }

   private:
    QWidget* window_;
    std::function<double()> now_;
    std::function<int(double, double)> report_;
    double exposed_ = -1;
    bool seen_ = false;
  };

  TWatch watch(window, std::move(now), std::move(report));
  window->installEventFilter(&watch);
  window->winId();  // the window's QWindow, to watch its exposure
  window->windowHandle()->installEventFilter(&watch);
  window->show();
  window->activateWindow();
  return QApplication::exec();
}

}  // namespace quillon::bench

#endif  // QUILLON_BENCH_FIRST_PAINT_H_
