// Tests of the colors in words that the swatches and the color bars are
// described by, without a window.

#include <QColor>
#include <QString>
#include <QTest>

#include "ui/color_words.h"

class TestColorWords : public QObject {
  Q_OBJECT

 private slots:
  void colorDescriptions_data();
  void colorDescriptions();
};

// Each row's channels are its 8-bit values divided by 8 and rounded down; the words need hue,
// saturation and value worked out.
void TestColorWords::colorDescriptions_data() {
  QTest::addColumn<QColor>("color");
  QTest::addColumn<QString>("description");
  QTest::newRow("black") << QColor(0, 0, 0) << "black: red 0, green 0, blue 0";
  // Shape2's start and what its bars stand for read the same.
  QTest::newRow("pure white")
      << QColor(255, 255, 255) << "white: red 31, green 31, blue 31";
  QTest::newRow("device white")
      << QColor(248, 248, 248) << "white: red 31, green 31, blue 31";
  // Saturation is about 8, under the 40 that a hue name needs, so the slight magenta tint still
  // reads as white.
  QTest::newRow("near white")
      << QColor(248, 240, 248) << "white: red 31, green 30, blue 31";
  QTest::newRow("grey") << QColor(128, 128, 128)
                        << "grey: red 16, green 16, blue 16";
  QTest::newRow("red") << QColor(248, 0, 0) << "red: red 31, green 0, blue 0";
  // Hue is about 181, inside cyan's 160 to 199.
  QTest::newRow("cyan") << QColor(0, 240, 248)
                        << "cyan: red 0, green 30, blue 31";
  QTest::newRow("dark blue")
      << QColor(0, 0, 80) << "dark blue: red 0, green 0, blue 10";
  // Hue 32 is in orange's range, but value 120 is under 150.
  QTest::newRow("brown") << QColor(120, 64, 0)
                         << "brown: red 15, green 8, blue 0";
  // Value 248 is bright and saturation about 90 is under 128, which gives "light".
  QTest::newRow("light green")
      << QColor(160, 248, 160) << "light green: red 20, green 31, blue 20";
}

void TestColorWords::colorDescriptions() {
  QFETCH(QColor, color);
  QFETCH(QString, description);
  QCOMPARE(quillon::ColorDescription(color), description);
}

// No application object or translator is set up, so tr() returns the English source words compared
// here.
QTEST_APPLESS_MAIN(TestColorWords)
#include "color_words_test.moc"
