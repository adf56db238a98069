// Tests of the boot-text rules and the Windows-1252 bridge beneath them,
// without a window: which text a name or path may hold and the bytes it
// becomes, which bytes read from a file an edit would refuse, and the
// bridge's table, against ICU's where this build of Qt has it and, on
// Windows, against Windows' own code page 1252, byte by byte.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <optional>
#include <string>

#include "ui/windows_1252.h"

#ifdef Q_OS_WIN
namespace {

// Windows' character for `byte`; bytes the code page leaves undefined map
// to the C1 control of the same number.
wchar_t SystemCharacter(unsigned char byte) {
  wchar_t wide = 0;
  const char narrow = char(byte);
  if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &narrow, 1, &wide, 1) !=
      1) {
    return 0;
  }
  return wide;
}

}  // namespace
#endif

class TestWindows1252 : public QObject {
  Q_OBJECT

 private slots:
  void bootText_data();
  void bootText();
  void unreadableBootText_data();
  void unreadableBootText();
  void windows1252Table();
};

void TestWindows1252::bootText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");  // empty: refused
  QTest::newRow("ASCII") << "gp:\\a.fxe" << QByteArray("gp:\\a.fxe");
  QTest::newRow("euro and e acute")
      << QString::fromUtf8("€é") << QByteArray("\x80\xe9");
  QTest::newRow("decomposed e acute")
      << QString::fromUtf8("e\u0301") << QByteArray("\xe9");
  QTest::newRow("no byte for it") << QString::fromUtf8("Ā") << QByteArray();
  QTest::newRow("tab") << "a\tb" << QByteArray();
  QTest::newRow("line feed") << "a\nb" << QByteArray();
  QTest::newRow("DEL") << "\x7f" << QByteArray();
  QTest::newRow("C1 control") << QString(QChar(0x9d)) << QByteArray();
}

void TestWindows1252::bootText() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  const std::optional<std::string> written = quillon::ToBootText(text);
  if (bytes.isEmpty()) {
    QVERIFY2(!written, qPrintable(text + " should be refused"));
    return;
  }
  QVERIFY2(written, qPrintable(text + " was refused"));
  QCOMPARE(QByteArray::fromStdString(*written), bytes);
  // What a file holds comes back as the edit's text, composed.
  const std::optional<QString> read = quillon::FromBootText(*written);
  QVERIFY(read);
  QCOMPARE(*read, text.normalized(QString::NormalizationForm_C));
}

void TestWindows1252::unreadableBootText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("tab") << QByteArray("a\tb");
  QTest::newRow("NUL") << QByteArray("a\0b", 3);
  QTest::newRow("DEL") << QByteArray("\x7f");
  for (const char undefined : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'}) {
    QTest::addRow("undefined 0x%02x", undefined & 0xff)
        << QByteArray(1, undefined);
  }
}

void TestWindows1252::unreadableBootText() {
  QFETCH(QByteArray, bytes);
  QVERIFY2(!quillon::FromBootText(bytes.toStdString()),
           "an edit would refuse this byte, so reading it must too");
}

void TestWindows1252::windows1252Table() {
  // The set's table against the platform's own: ICU's on Linux, Windows'
  // code page 1252 on Windows (whose Qt has no ICU).
#ifndef Q_OS_WIN
  QStringDecoder icu("windows-1252");
  QVERIFY2(icu.isValid(), "this Qt has no Windows-1252 converter (ICU)");
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, char(b));
    const QString ours = quillon::FromWindows1252(byte);
    QCOMPARE(ours.size(), 1);
    if (ours[0] == QChar::ReplacementCharacter) {
      QVERIFY2(QList<int>({0x81, 0x8D, 0x8F, 0x90, 0x9D}).contains(b),
               qPrintable(QString("byte 0x%1 left undefined").arg(b, 0, 16)));
      continue;
    }
    const QString theirs = icu.decode(QByteArray(byte.data(), 1));
    QVERIFY2(ours == theirs,
             qPrintable(QString("byte 0x%1: U+%2, ICU says U+%3")
                            .arg(b, 0, 16)
                            .arg(ours[0].unicode(), 4, 16, QChar(u'0'))
                            .arg(theirs[0].unicode(), 4, 16, QChar(u'0'))));
    QCOMPARE(quillon::ToWindows1252(ours), std::optional<std::string>(byte));
  }
#else
  QStringList wrong;
  int defined = 0;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const wchar_t system = SystemCharacter(byte);
    QVERIFY2(system != 0,
             qPrintable(QString("Windows has no character for 0x%1")
                            .arg(byte, 2, 16, QChar('0'))));
    const std::string bytes(1, char(byte));
    const QString ours = quillon::FromWindows1252(bytes);
    const bool undefined = system >= 0x80 && system <= 0x9F;
    if (undefined) {
      // Windows passes these through as C1 controls; the bridge has no
      // character for them.
      if (ours != QString(QChar(0xFFFD))) {
        wrong << QString("0x%1 (undefined) read as U+%2")
                     .arg(byte, 2, 16, QChar('0'))
                     .arg(int(ours.isEmpty() ? 0 : ours[0].unicode()), 4, 16,
                          QChar('0'));
      }
      continue;
    }
    ++defined;
    const QString expected{QChar(char16_t(system))};
    const std::optional<std::string> back = quillon::ToWindows1252(expected);
    if (ours != expected || back != bytes) {
      wrong
          << QString(
                 "0x%1 is U+%2 to Windows; the bridge reads U+%3 and writes %4")
                 .arg(byte, 2, 16, QChar('0'))
                 .arg(int(system), 4, 16, QChar('0'))
                 .arg(int(ours.isEmpty() ? 0 : ours[0].unicode()), 4, 16,
                      QChar('0'))
                 .arg(back ? QString::fromLatin1(
                                 QByteArray::fromStdString(*back).toHex())
                           : QString("nothing"));
    }
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  QCOMPARE(defined, 255 - 5);
#endif
}

QTEST_APPLESS_MAIN(TestWindows1252)
#include "windows_1252_test.moc"
