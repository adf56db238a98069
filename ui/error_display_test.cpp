// Tests of the error display without the main window: the full stop its
// text gets, and the application title that is its caption.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>

#include "ui/error_display.h"

class TestErrorDisplay : public QObject {
  Q_OBJECT

 private slots:
  void errorTextGetsAFullStop_data();
  void errorTextGetsAFullStop();
  void applicationTitle_data();
  void applicationTitle();
};

void TestErrorDisplay::errorTextGetsAFullStop_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("no stop") << QString::fromUtf8("Accès au fichier refusé")
                           << QString::fromUtf8("Accès au fichier refusé.");
  QTest::newRow("code") << "Erreur E/S 5"
                        << "Erreur E/S 5.";
  QTest::newRow("has a stop") << "Already."
                              << "Already.";
}

void TestErrorDisplay::errorTextGetsAFullStop() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  // Polled until the box shows; past the deadline whatever is modal is
  // closed, so that a box never seen fails the test instead of hanging it.
  QString seen = "<no box>";
  QDeadlineTimer deadline(10000);
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box != nullptr && box->isVisible()) {
      poll.stop();
      seen = box->text();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    } else if (deadline.hasExpired() && modal != nullptr) {
      modal->close();
    }
  });
  poll.start();
  quillon::ShowError(text);
  QCOMPARE(seen, shown);
}

void TestErrorDisplay::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("installed") << "/usr/bin/quillon-conf"
                             << "Quillon-conf";
  QTest::newRow("upper case with extension") << "C:/Tools/QUILLON-CONF.EXE"
                                             << "Quillon-conf";
  QTest::newRow("test") << "/build/ui/Ui_Tests"
                        << "Ui_tests";
}

void TestErrorDisplay::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(quillon::ApplicationTitleFor(path), title);
}

QTEST_MAIN(TestErrorDisplay)
#include "error_display_test.moc"
