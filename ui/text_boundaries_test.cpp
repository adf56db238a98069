// Tests of the text pieces that the window's text interfaces answer with,
// without a window: every boundary type, at, before and after, at the
// ends, past them and in an empty text.

#include <QAccessible>
#include <QString>
#include <QTest>

#include "ui/text_boundaries.h"

// Each row of the table is one call of TextPiece with the piece and range it must give.
class TestTextBoundaries : public QObject {
  Q_OBJECT

 private slots:
  void textPieces_data();
  void textPieces();
};

void TestTextBoundaries::textPieces_data() {
  using quillon::TTextPiece;
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("boundary");  // a QAccessible::TextBoundaryType
  QTest::addColumn<int>("which");     // a quillon::TTextPiece
  QTest::addColumn<int>("offset");
  QTest::addColumn<QString>("piece");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  // The words start at 0 and 8 and the length is 12; the rows below count on these offsets.
  const QString name = "Fennick 1.5b";
  const int word = QAccessible::WordBoundary;
  const int at = int(TTextPiece::kAt);
  const int before = int(TTextPiece::kBefore);
  const int after = int(TTextPiece::kAfter);
  // A word runs to the start of the next one.
  QTest::newRow("word with its space")
      << name << word << at << 3 << "Fennick " << 0 << 8;
  // Offset 11 lies past the last start, 8, so the piece runs from there to the length.
  QTest::newRow("last word") << name << word << at << 11 << "1.5b" << 8 << 12;
  // Where Qt's own interface never returns.
  QTest::newRow("word at the end")
      << name << word << at << 12 << "" << 12 << 12;
  // The index at the length is one past the last word, so one step back gives the last word, not
  // the one before it.
  QTest::newRow("word before the end")
      << name << word << before << 12 << "1.5b" << 8 << 12;
  // Stepping past the last piece gives an empty range at the length; stepping before the first
  // gives one at 0.
  QTest::newRow("word after the last")
      << name << word << after << 9 << "" << 12 << 12;
  QTest::newRow("word before the first")
      << name << word << before << 2 << "" << 0 << 0;
  QTest::newRow("word after the first")
      << name << word << after << 0 << "1.5b" << 8 << 12;
  // The colon and backslash belong to the word before them, so "gpmm\" starts at 4 and ends where
  // "lumo" starts.
  QTest::newRow("path") << "gp:\\gpmm\\lumo.fxe" << word << at << 5 << "gpmm\\"
                        << 4 << 9;
  // The first piece starts at 0 even when no word does, so leading spaces are a piece of their
  // own.
  QTest::newRow("leading spaces")
      << "  ab" << word << at << 0 << "  " << 0 << 2;
  const int sentence = QAccessible::SentenceBoundary;
  QTest::newRow("sentence")
      << "One. Two." << sentence << at << 6 << "Two." << 5 << 9;
  QTest::newRow("sentence at the end")
      << "One. Two." << sentence << at << 9 << "" << 9 << 9;
  QTest::newRow("sentence before the end")
      << "One. Two." << sentence << before << 9 << "Two." << 5 << 9;
  // The cursor at the end of a line is still on it.
  const int line = QAccessible::LineBoundary;
  // The same offset gives an empty piece for words and characters, but the whole text for a line.
  QTest::newRow("line at the end")
      << "Lumo" << line << at << 4 << "Lumo" << 0 << 4;
  QTest::newRow("line before") << "Lumo" << line << before << 4 << "" << 0 << 0;
  QTest::newRow("line after") << "Lumo" << line << after << 0 << "" << 4 << 4;
  QTest::newRow("paragraph") << "Lumo" << int(QAccessible::ParagraphBoundary)
                             << at << 2 << "Lumo" << 0 << 4;
  // Boundary types other than character, word and sentence are treated like a line.
  QTest::newRow("whole text")
      << "Lumo" << int(QAccessible::NoBoundary) << at << 4 << "Lumo" << 0 << 4;
  const int character = QAccessible::CharBoundary;
  QTest::newRow("char at the end")
      << "Lumo" << character << at << 4 << "" << 4 << 4;
  QTest::newRow("char before the end")
      << "Lumo" << character << before << 4 << "o" << 3 << 4;
  QTest::newRow("char before the start")
      << "Lumo" << character << before << 0 << "" << 0 << 0;
  // The emoji takes two UTF-16 units, so its range is 1 to 3 and must not be cut at 2.
  QTest::newRow("surrogate pair") << QString::fromUtf8("a😀b") << character << at
                                  << 1 << QString::fromUtf8("😀") << 1 << 3;
  QTest::newRow("after a surrogate pair")
      << QString::fromUtf8("a😀b") << character << after << 1 << "b" << 3 << 4;
  // -1 becomes 4, the length, before the step back to the "o" at 3.
  QTest::newRow("-1 is the end")
      << "Lumo" << character << before << -1 << "o" << 3 << 4;
  // One past the length is out of range, and -2 is too; only -1 has a meaning below 0.
  QTest::newRow("past the end") << "Lumo" << word << at << 5 << "" << -1 << -1;
  QTest::newRow("below 0") << "Lumo" << line << at << -2 << "" << -1 << -1;
  QTest::newRow("empty word") << "" << word << at << 0 << "" << 0 << 0;
  // An empty text has no pieces, not even a line, so the line rule must not apply to it.
  QTest::newRow("empty line") << "" << line << at << 0 << "" << 0 << 0;
}

void TestTextBoundaries::textPieces() {
  QFETCH(QString, text);
  QFETCH(int, boundary);
  QFETCH(int, which);
  QFETCH(int, offset);
  QFETCH(QString, piece);
  QFETCH(int, start);
  QFETCH(int, end);
  // No row expects -9, so a range that TextPiece failed to set shows up as a mismatch.
  int gotStart = -9;
  int gotEnd = -9;
  QCOMPARE(quillon::TextPiece(text, QAccessible::TextBoundaryType(boundary),
                              quillon::TTextPiece(which), offset, &gotStart,
                              &gotEnd),
           piece);
  QCOMPARE(gotStart, start);
  QCOMPARE(gotEnd, end);
}

// The function needs only its arguments, so no application object is created.
QTEST_APPLESS_MAIN(TestTextBoundaries)
#include "text_boundaries_test.moc"
