// The Windows-1252 bridge against the code page's own table, whichever
// converter carries it: Qt's named one (ICU), or the system's ANSI code page
// on a Windows Qt built without ICU.

#include <QString>
#include <QStringEncoder>
#include <QTest>

#include <string>

#include "ui/windows_1252.h"

namespace {

// What bytes 0x80..0x9F stand for; 0 where the code page defines nothing.
// Every other byte is the Unicode character of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t CodePoint(int byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                     : char16_t(byte);
}

QString Hex(const std::string& bytes) {
  return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' '));
}

}  // namespace

class TestWindows1252 : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyCharacterOfTheSetRoundTrips();
  void textOfTheSetKeepsItsBytes();
  void refusesWhatTheSetLacks_data();
  void refusesWhatTheSetLacks();
};

void TestWindows1252::initTestCase() {
  QVERIFY2(quillon::HasWindows1252(),
           "no Windows-1252 converter: the program would refuse to start");
  qInfo("converter: %s",
        QStringEncoder("windows-1252").isValid()
            ? "Qt's own windows-1252"
            : "the system's ANSI code page (this Qt has no windows-1252)");
}

void TestWindows1252::everyCharacterOfTheSetRoundTrips() {
  QStringList wrong;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char16_t expected = CodePoint(byte);
    if (expected == 0) continue;
    const QString text(QChar{expected});
    const std::optional<std::string> bytes = quillon::ToWindows1252(text);
    const QString decoded = quillon::FromWindows1252(std::string(1, char(byte)));
    if (!bytes || *bytes != std::string(1, char(byte)) || decoded != text) {
      wrong << QString("U+%1 <-> %2: encoded %3, decoded U+%4")
                   .arg(int(expected), 4, 16, QChar('0'))
                   .arg(byte, 2, 16, QChar('0'))
                   .arg(bytes ? Hex(*bytes) : QString("refused"))
                   .arg(decoded.isEmpty() ? 0 : int(decoded[0].unicode()), 4, 16,
                        QChar('0'));
    }
  }
  QVERIFY2(wrong.isEmpty(), qPrintable("off the code page: " + wrong.join("; ")));
}

void TestWindows1252::textOfTheSetKeepsItsBytes() {
  const QString text = QString::fromUtf8("Fennick 1.5b gp:\\gpmm\\café€Žœ…");
  const std::optional<std::string> bytes = quillon::ToBootText(text);
  QVERIFY2(bytes.has_value(), "text of the set refused");
  QCOMPARE(QByteArray::fromStdString(*bytes),
           QByteArray("Fennick 1.5b gp:\\gpmm\\caf\xE9\x80\x8E\x9C\x85"));
}

void TestWindows1252::refusesWhatTheSetLacks_data() {
  QTest::addColumn<QString>("text");
  // Windows' converter maps several of these to a look-alike of the set
  // ("best fit") without saying so: each must be refused all the same.
  QTest::newRow("A with macron") << QString::fromUtf8("Ā");
  QTest::newRow("o with double acute") << QString::fromUtf8("ő");
  QTest::newRow("l with stroke") << QString::fromUtf8("ł");
  QTest::newRow("fullwidth A") << QString::fromUtf8("Ａ");
  QTest::newRow("double prime") << QString::fromUtf8("″");
  QTest::newRow("arrow") << QString::fromUtf8("→");
  QTest::newRow("CJK") << QString::fromUtf8("中");
  QTest::newRow("outside the BMP") << QString::fromUtf8("😀");
  QTest::newRow("one such letter among others") << QString::fromUtf8("Café Ā");
}

void TestWindows1252::refusesWhatTheSetLacks() {
  QFETCH(QString, text);
  const std::optional<std::string> bytes = quillon::ToWindows1252(text);
  QVERIFY2(!bytes, qPrintable("accepted as " + Hex(bytes.value_or(""))));
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "windows_1252_test.moc"
