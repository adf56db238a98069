// The bridge's Windows-1252 table against Windows' own code page 1252, the
// one Windows programs write boot.ini with (the tests beside the window
// compare it with ICU's, which this build of Qt lacks).

#include <QString>
#include <QTest>

#include <windows.h>

#include <optional>
#include <string>

#include "ui/windows_1252.h"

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

class TestWindows1252 : public QObject {
  Q_OBJECT

 private slots:
  void everyByteAsWindowsHasIt();
};

void TestWindows1252::everyByteAsWindowsHasIt() {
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
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "windows_1252_test.moc"
