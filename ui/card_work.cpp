#include "ui/card_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>

namespace quillon {

namespace {

constexpr char kRunningProperty[] = "quillonCardWorkRunning";

// Swallows what the user does to one window while its work runs, as a
// modal dialog's owner does; everything else (paint, the window system's
// pings and close requests, timers) goes through.
class TInputBlocker : public QObject {
 public:
  explicit TInputBlocker(QWidget* window) : window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type()) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget == window_ || window_->isAncestorOf(widget);
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

  QWidget* window_;
};

}  // namespace

bool IsCardWorkRunning(const QWidget* window) {
  return window->property(kRunningProperty).toBool();
}

void RunCardWork(QWidget* window, QLabel* busyLine, const QString& busyText,
                 const std::function<void()>& work) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  thread->setObjectName("card work");

  TInputBlocker blocker(window);
  qApp->installEventFilter(&blocker);
  window->setProperty(kRunningProperty, true);
  bool busyShown = false;
  const QPointer<QLabel> line = busyLine;
  const auto restore = qScopeGuard([&] {
    qApp->removeEventFilter(&blocker);
    window->setProperty(kRunningProperty, false);
    if (busyShown) {
      QApplication::restoreOverrideCursor();
      if (!line.isNull()) line->hide();
    }
  });

  QEventLoop loop;
  QTimer busyTimer;
  busyTimer.setSingleShot(true);
  busyTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&busyTimer, &QTimer::timeout, &loop, [&] {
    busyShown = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!line.isNull()) {
      line->setText(busyText);
      line->raise();
      line->show();
    }
  });
  // Queued to this thread: the loop quits once it runs, even when the work
  // ended before exec() began.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  busyTimer.start(kBusyDelayMs);
  thread->start();
  // exec() also returns when the application is told to quit; the window
  // still waits for the work, whose variables live here.
  while (!thread->isFinished()) loop.exec();
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillon
