#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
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
// manager reports its frame (a framed exposure, move or resize), until the
// frame has stood where it fits for a quiet moment; then it leaves. A move
// made while the frame was still on its way can land off by the frame's
// own size, and on a busy machine the reports of earlier states arrive
// after a move is issued: so a new move waits until the window manager has
// answered the last one (or has had time to), and only answered moves are
// counted. A few of them bound it, so that it never fights the user. A
// window that never gets a frame (no window manager, or one that draws
// none) is fitted once, at its show.
class TPlacement : public QObject {
 public:
  TPlacement(QWidget* window, QPoint wanted)
      : QObject(window), window_(window), wanted_(wanted) {
    window->installEventFilter(this);
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &TPlacement::Settle);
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
      if (type == QEvent::Move) awaiting_ = false;
      if (window_->isVisible() && Framed()) Place();
    }
    return false;
  }

 private:
  static constexpr int kMaxMoves = 8;
  // How long a frame must stand where it fits before the window is the
  // user's, and how long a move may go unanswered.
  static constexpr int kQuietMs = 400;
  static constexpr int kAnswerMs = 1000;

  bool Framed() const {
    return window_->frameGeometry() != window_->geometry();
  }

  QPoint Fitted() const {
    QScreen* screen = QGuiApplication::screenAt(wanted_);
    if (screen == nullptr) screen = window_->screen();
    if (screen == nullptr) return window_->frameGeometry().topLeft();
    return FitFrame(wanted_, window_->frameGeometry().size(),
                    screen->availableGeometry());
  }

  void Place() {
    const QPoint fitted = Fitted();
    const bool fits = fitted == window_->frameGeometry().topLeft();
    if (!Framed()) {
      if (!fits) window_->move(fitted);
      return;
    }
    if (fits) {
      settle_.start(kQuietMs);
      return;
    }
    settle_.stop();
    if (awaiting_) {
      settle_.start(kAnswerMs);
      return;
    }
    if (++moves_ > kMaxMoves) {
      deleteLater();
      return;
    }
    awaiting_ = true;
    window_->move(fitted);
    settle_.start(kAnswerMs);
  }

  // Quiet since the last report: done if the frame fits, else the window
  // manager let a move go unanswered, and it is tried again.
  void Settle() {
    if (Fitted() == window_->frameGeometry().topLeft()) {
      deleteLater();
      return;
    }
    awaiting_ = false;
    Place();
  }

  QWidget* window_;
  QPoint wanted_;
  QTimer settle_;
  int moves_ = 0;
  bool awaiting_ = false;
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
