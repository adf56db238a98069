// Tests of the error display without the main window: the full stop its
// text gets, and the application title that is its caption.

#include <QAbstractButton>
#include <QApplication>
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
  QString seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = box->text();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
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
