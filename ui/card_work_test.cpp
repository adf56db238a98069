// Tests of work on the card run off the window's thread: the window keeps
// its event loop, takes no input while the work runs, says it is busy only
// when the work takes long, and the work's failure comes back as thrown.

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <stdexcept>

#include "ui/card_work.h"

namespace {

constexpr int kDeadlineMs = 10000;

// A window with a button, an edit and the busy line.
struct TWindow {
  TWindow() {
    window.resize(300, 200);
    button = new QPushButton("Go", &window);
    button->setGeometry(10, 10, 100, 30);
    edit = new QLineEdit(&window);
    edit->setGeometry(10, 50, 100, 25);
    busy = new QLabel(&window);
    busy->setGeometry(10, 100, 200, 20);
    busy->hide();
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
  }

  QWidget window;
  QPushButton* button;
  QLineEdit* edit;
  QLabel* busy;
  int clicks = 0;
};

// Runs `onLoop` on the window's thread from inside the wait, then lets the
// work end; returns whether `onLoop` ran while the work was still running.
bool DuringWork(TWindow& w, const std::function<void()>& onLoop) {
  QSemaphore done;
  std::atomic<bool> ranDuringWork = false;
  QTimer::singleShot(0, [&] {
    onLoop();
    ranDuringWork = quillon::IsCardWorkRunning(&w.window);
    done.release();
  });
  quillon::RunCardWork(&w.window, w.busy, "Writing",
                       [&] { done.tryAcquire(1, kDeadlineMs); });
  return ranDuringWork;
}

}  // namespace

class TestCardWork : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<TWindow>();
    window_->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_->window));
  }
  void cleanup() { window_.reset(); }

  void workRunsOffTheWindowsThreadWhileItsLoopRuns() {
    QThread* workThread = nullptr;
    const bool looped = DuringWork(*window_, [] {});
    quillon::RunCardWork(&window_->window, window_->busy, "Writing",
                         [&] { workThread = QThread::currentThread(); });
    QVERIFY2(looped, "no timer ran while the work was waiting");
    QVERIFY(workThread != nullptr);
    QVERIFY2(workThread != QThread::currentThread(),
             "the work ran on the window's thread");
  }

  void inputIsRefusedWhileTheWorkRuns() {
    TWindow& w = *window_;
    w.edit->setFocus();
    QVERIFY(DuringWork(w, [&] {
      QTest::mouseClick(w.button, Qt::LeftButton);
      QTest::keyClicks(w.edit, "abc");
      QTest::keyClick(w.button, Qt::Key_Space);
    }));
    QCOMPARE(w.clicks, 0);
    QCOMPARE(w.edit->text(), QString());
    // And taken again once it has ended.
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTest::keyClicks(w.edit, "abc");
    QCOMPARE(w.clicks, 1);
    QCOMPARE(w.edit->text(), QString("abc"));
  }

  void longWorkShowsItIsBusyUntilItEnds() {
    TWindow& w = *window_;
    QSemaphore seen;
    bool cursorBusy = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!w.busy->isVisible()) return;
      const QCursor* cursor = QApplication::overrideCursor();
      cursorBusy = cursor != nullptr && cursor->shape() == Qt::BusyCursor;
      poll.stop();
      seen.release();
    });
    poll.start();
    QDeadlineTimer started(kDeadlineMs);
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 shownAfter = -1;
    quillon::RunCardWork(&w.window, w.busy, "Writing boot.ini", [&] {
      seen.tryAcquire(1, kDeadlineMs);
      shownAfter = elapsed.elapsed();
    });
    QVERIFY2(shownAfter >= quillon::kBusyDelayMs,
             qPrintable(QString("busy after %1 ms").arg(shownAfter)));
    QVERIFY2(!started.hasExpired(), "the busy line never showed");
    QVERIFY2(cursorBusy, "the cursor was not busy");
    QCOMPARE(w.busy->text(), QString("Writing boot.ini"));
    QVERIFY2(!w.busy->isVisible(), "the busy line stayed after the work");
    QVERIFY2(QApplication::overrideCursor() == nullptr,
             "the busy cursor stayed after the work");
  }

  void shortWorkShowsNothing() {
    TWindow& w = *window_;
    bool shown = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout,
                     [&] { shown = shown || w.busy->isVisible(); });
    poll.start();
    quillon::RunCardWork(&w.window, w.busy, "Writing", [] {});
    QVERIFY(!shown);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void whatTheWorkThrowsIsThrownOnTheWindowsThread() {
    bool caught = false;
    try {
      quillon::RunCardWork(&window_->window, window_->busy, "Writing",
                           [] { throw std::invalid_argument("card gone"); });
    } catch (const std::invalid_argument& failure) {
      caught = QByteArray(failure.what()) == "card gone";
    }
    QVERIFY2(caught, "the work's exception did not come back as thrown");
    QVERIFY(!quillon::IsCardWorkRunning(&window_->window));
    // The window takes input again after a failure too.
    QTest::mouseClick(window_->button, Qt::LeftButton);
    QCOMPARE(window_->clicks, 1);
  }

 private:
  std::unique_ptr<TWindow> window_;
};

QTEST_MAIN(TestCardWork)
#include "card_work_test.moc"
