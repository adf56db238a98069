// Tests of where a window's frame goes in a screen's available area. The
// window itself, placed under a real window manager at several scales, is
// window_manager_test.sh's.

#include <QTest>

#include "ui/window_placement.h"

class TestWindowPlacement : public QObject {
  Q_OBJECT

 private slots:
  void fitFrame_data();
  void fitFrame();
};

void TestWindowPlacement::fitFrame_data() {
  QTest::addColumn<QPoint>("wanted");
  QTest::addColumn<QSize>("frame");
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QPoint>("placed");
  const QSize frame(582, 467);
  const QPoint wanted(194, 115);
  QTest::newRow("fits") << wanted << frame << QRect(0, 0, 1280, 1024)
                        << wanted;
  QTest::newRow("just fits") << wanted << frame << QRect(0, 0, 776, 582)
                             << wanted;
  // 1280 x 1024 at 200 %.
  QTest::newRow("past right and bottom")
      << wanted << frame << QRect(0, 0, 640, 512) << QPoint(58, 45);
  QTest::newRow("past the right only")
      << wanted << frame << QRect(0, 0, 700, 1024) << QPoint(118, 115);
  QTest::newRow("under a top panel")
      << wanted << frame << QRect(0, 130, 1280, 894) << QPoint(194, 130);
  QTest::newRow("beside a left task bar")
      << wanted << frame << QRect(200, 0, 1080, 1024) << QPoint(200, 115);
  // 800 x 600 at 150 %: the title bar stays in reach.
  QTest::newRow("larger than the area")
      << wanted << frame << QRect(0, 0, 533, 400) << QPoint(0, 0);
  QTest::newRow("wider only")
      << wanted << frame << QRect(0, 0, 533, 1024) << QPoint(0, 115);
  QTest::newRow("second screen")
      << QPoint(1474, 115) << frame << QRect(1280, 0, 640, 512)
      << QPoint(1338, 45);
}

void TestWindowPlacement::fitFrame() {
  QFETCH(QPoint, wanted);
  QFETCH(QSize, frame);
  QFETCH(QRect, available);
  QFETCH(QPoint, placed);
  QCOMPARE(quillon::FitFrame(wanted, frame, available), placed);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "window_placement_test.moc"
