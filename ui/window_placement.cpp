#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quillon {

namespace {

// Where the frame starts on one axis: `wanted` when [wanted, wanted + size)
// lies in [first, first + room), else the nearest start that does, else the
// start of the room.
int Fit(int wanted, int size, int first, int room) {
  const int last = first + room - size;
  return std::max(first, std::min(wanted, last));
}

// Fits the window when it is shown, and again each time the window
// manager reports its frame (a framed exposure, move or resize) until the
// frame stands where it fits; then it leaves. A move made while the frame
// was still on its way can land off by the frame's own size, so one
// placement after the frame is first seen is not always enough; a few
// tries bound it, so that it never fights the user. A window that never
// gets a frame (no window manager, or one that draws none) is fitted once,
// at its show.
class TPlacement : public QObject {
 public:
  TPlacement(QWidget* window, QPoint wanted)
      : QObject(window), window_(window), wanted_(wanted) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == window_ && type == QEvent::Show) {
      if (QWindow* handle = window_->windowHandle()) {
        handle->installEventFilter(this);
      }
      Place();
    } else if ((watched == window_ &&
                (type == QEvent::Move || type == QEvent::Resize)) ||
               (watched == window_->windowHandle() && type == QEvent::Expose)) {
      if (window_->isVisible() && Framed()) Place();
    }
    return false;
  }

 private:
  static constexpr int kMaxFramedTries = 5;

  bool Framed() const {
    return window_->frameGeometry() != window_->geometry();
  }

  void Place() {
    QScreen* screen = QGuiApplication::screenAt(wanted_);
    if (screen == nullptr) screen = window_->screen();
    if (screen == nullptr) return;
    const QRect frame = window_->frameGeometry();
    const QPoint fitted =
        FitFrame(wanted_, frame.size(), screen->availableGeometry());
    if (Framed() &&
        (fitted == frame.topLeft() || ++framedTries_ > kMaxFramedTries)) {
      deleteLater();
      return;
    }
    if (fitted != frame.topLeft()) window_->move(fitted);
  }

  QWidget* window_;
  QPoint wanted_;
  int framedTries_ = 0;
};

}  // namespace

QPoint FitFrame(QPoint wanted, QSize frame, QRect available) {
  return QPoint(
      Fit(wanted.x(), frame.width(), available.x(), available.width()),
      Fit(wanted.y(), frame.height(), available.y(), available.height()));
}

void PlaceWindow(QWidget* window, QPoint wanted) {
  window->move(wanted);
  new TPlacement(window, wanted);
}

}  // namespace quillon
