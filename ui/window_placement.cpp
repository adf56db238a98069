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
// none) is fitted at its show, and looked at again for a few seconds in
// case a frame comes late.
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
  static constexpr int kMaxUnframedChecks = 10;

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
      // The frame's size can become known without a report of its own (on
      // a busy machine, after the last exposure): look again later.
      if (!settle_.isActive()) settle_.start(kAnswerMs);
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
    if (!Framed()) {
      // QWidget learns the frame's margins only at a move or resize; a
      // window manager may report its frame after the last of them. Then
      // the window goes where its frame, as the window system has it now,
      // fits: by its own position, which needs no margins, and the move
      // brings the margins to QWidget for the reports that follow.
      QWindow* handle = window_->windowHandle();
      QScreen* screen = handle != nullptr ? handle->screen() : nullptr;
      const QMargins margins =
          handle != nullptr ? handle->frameMargins() : QMargins();
      if (screen != nullptr && !margins.isNull() && ++moves_ <= kMaxMoves) {
        const QPoint frame = FitFrame(wanted_, handle->frameGeometry().size(),
                                      screen->availableGeometry());
        const QPoint client = frame + QPoint(margins.left(), margins.top());
        if (client != handle->position()) handle->setPosition(client);
      }
      // No frame after a while: no window manager, or one that draws none.
      if (++unframedChecks_ >= kMaxUnframedChecks) {
        deleteLater();
      } else {
        settle_.start(kAnswerMs);
      }
      return;
    }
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
  int unframedChecks_ = 0;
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
