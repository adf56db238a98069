// Tests of the window's work on a card that is slow, or gone: the command
// reads the controls before it writes, the window takes no input and keeps
// its event loop while the card is written, a close waits for the write,
// a vanished folder is never proposed, names outside the system's 8-bit
// code page are written and read as they are, and names whose bytes are
// not UTF-8 are read and written under those bytes. A slow card is a file
// system whose flush waits until the test lets it go.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/boot_ini.h"
#include "testing/forwarding_file_system.h"
#include "ui/Unit1.h"
#include "ui/form_test_fixture.h"
#include "ui/radio_group.h"

namespace quillon::testing {

namespace {

// A card whose first flush waits until the test opens it, then does the
// real flush or fails with `error`.
class TSlowCard : public quillon::TForwardingFileSystem {
 public:
  int Sync(TFileHandle handle) override {
    if (!waited_.exchange(true)) {
      waiting_ = true;
      gate_.acquire();
      if (error_ != 0) return error_;
    }
    return real().Sync(handle);
  }

  // True once a flush is waiting for the gate.
  bool Waiting() const { return waiting_; }
  void Open(int error = 0) {
    error_ = error;
    gate_.release();
  }

 private:
  std::atomic<bool> waited_ = false;
  std::atomic<bool> waiting_ = false;
  std::atomic<int> error_ = 0;
  QSemaphore gate_;
};

// Runs `whileWaiting` on the window's thread once the card holds a flush,
// then opens the card with `error`.
void WhenTheCardWaits(TSlowCard& card,
                      const std::function<void()>& whileWaiting,
                      int error = 0) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [=, &card] {
    if (!card.Waiting()) return;
    poll->stop();
    poll->deleteLater();
    whileWaiting();
    card.Open(error);
  });
  poll->start();
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class TestForm1Card : public TFormTest {
  Q_OBJECT

 private slots:
  void writeWaitsOnTheCardWithoutHoldingTheWindow();
  void closeDuringTheWriteWaitsForIt_data();
  void closeDuringTheWriteWaitsForIt();
  void dialogTellsTypesByNames();
  void goneFolderIsNotProposed_data();
  void goneFolderIsNotProposed();
  void namesOutsideTheCodePage_data();
  void namesOutsideTheCodePage();
#ifndef _WIN32
  void namesThatAreNotUtf8KeepTheirBytes();
#endif
};

void TestForm1Card::writeWaitsOnTheCardWithoutHoldingTheWindow() {
  TSlowCard card;
  form_->SetFileSystem(&card);
  const QString fileName = folder_->filePath("boot.ini");
  bool loopRan = false;
  WhenTheCardWaits(card, [&] {
    loopRan = true;
    // A click on the window is refused; a control changed meanwhile by
    // other means does not reach the file, read before the write began.
    ClickAt({20, 165});
    QTest::keyClick(form_->Button1, Qt::Key_Space);
    form_->Edit1->setText("Changed meanwhile");
  });
  const TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY2(loopRan, "the window's loop did not run while the card waited");
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(run.prompts, 1);
  QVERIFY2(run.box, "no box after the write");
  QCOMPARE(run.box->text, QString("Done."));
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 0);
  QCOMPARE(ReadAll(fileName), Bytes(quillon::DefaultBootConfig()));
}

void TestForm1Card::closeDuringTheWriteWaitsForIt_data() {
  QTest::addColumn<int>("error");        // the flush's, 0 for none
  QTest::addColumn<QString>("boxText");  // empty: no box
  QTest::newRow("write succeeds") << 0 << QString();
  // A card that fails its flush, as a pulled one does.
#ifdef _WIN32
  QTest::newRow("write fails") << 31 << "Erreur E/S 31.";  // GEN_FAILURE
#else
  QTest::newRow("write fails") << EIO << "Erreur E/S 5.";
#endif
}

void TestForm1Card::closeDuringTheWriteWaitsForIt() {
  QFETCH(int, error);
  QFETCH(QString, boxText);
  TSlowCard card;
  form_->SetFileSystem(&card);
  const QString fileName = folder_->filePath("boot.ini");
  bool openWhileWaiting = false;
  WhenTheCardWaits(
      card,
      [&] {
        form_->close();
        openWhileWaiting = form_->isVisible();
      },
      error);
  const TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(openWhileWaiting, "the window closed while the card was written");
  // A failure is still told before the window goes; success needs no box.
  QCOMPARE(run.box ? run.box->text : QString(), boxText);
  QVERIFY2(!form_->isVisible(), "the window stayed open after the write");
  QCOMPARE(QFile::exists(fileName), error == 0);
}

void TestForm1Card::dialogTellsTypesByNames() {
  // Bytes that say PDF to anything that reads them: a dialog that read the
  // card's files to list them would show this one as a PDF document.
  const QString fileName = folder_->filePath("boot.ini");
  QCOMPARE(RunCommand(*form_, fileName).box.value_or(TBoxSeen()).text,
           QString("Done."));
  {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
  }
  // The form's own prompt: the real dialog.
  form_->SetFileNamePrompt(nullptr);
  QString type;
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); },
      [&](QFileDialog* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY2(model, "the dialog lists no folder");
        QModelIndex row;
        const bool listed = QTest::qWaitFor([&] {
          row = model->index(fileName);
          return row.isValid() &&
                 !model->data(row.siblingAtColumn(2)).toString().isEmpty();
        });
        QVERIFY2(listed, "the dialog never listed boot.ini with its type");
        type = model->data(row.siblingAtColumn(2)).toString();
        QTest::keyClick(dialog, Qt::Key_Escape);
      });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(type, QString("ini File"));
  QVERIFY2(!type.contains("PDF"), qPrintable("typed by its bytes: " + type));
}

void TestForm1Card::goneFolderIsNotProposed_data() {
  QTest::addColumn<quillon::TFileNameQuestion>("question");
  QTest::newRow("Make boot.ini") << quillon::TFileNameQuestion::kSave;
  QTest::newRow("Ctrl+O") << quillon::TFileNameQuestion::kOpen;
}

void TestForm1Card::goneFolderIsNotProposed() {
  QFETCH(quillon::TFileNameQuestion, question);
  QVERIFY(QDir(folder_->path()).mkdir("card"));
  const QString fileName = folder_->filePath("card/boot.ini");
  QCOMPARE(RunCommand(*form_, fileName).box.value_or(TBoxSeen()).text,
           QString("Done."));
  // The card is taken out.
  QVERIFY(QDir(folder_->filePath("card")).removeRecursively());

  QStringList proposals;
  form_->SetFileNamePrompt(
      [&](quillon::TFileNameQuestion asked, const QString& proposed) {
        if (asked == question) proposals << proposed;
        return QString();
      });
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  const TCommandRun run = WorkModalWindows([&] {
    if (question == quillon::TFileNameQuestion::kSave) {
      QTest::mouseClick(form_->Button1, Qt::LeftButton);
    } else {
      QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier);
    }
  });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(proposals, QStringList{QString()});
  QVERIFY2(!run.box, "a box instead of the dialog");
  // The card is back: its file is proposed again.
  QVERIFY(QDir(folder_->path()).mkdir("card"));
  proposals.clear();
  WorkModalWindows([&] {
    if (question == quillon::TFileNameQuestion::kSave) {
      QTest::mouseClick(form_->Button1, Qt::LeftButton);
    } else {
      QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier);
    }
  });
  QCOMPARE(proposals, QStringList{fileName});
}

void TestForm1Card::namesOutsideTheCodePage_data() {
  QTest::addColumn<QString>("name");  // in the test folder
  // No 8-bit code page holds both, so neither passes through the ANSI one.
  QTest::newRow("Greek") << QString::fromUtf8("κάρτα/κάρτα.ini");
  QTest::newRow("Japanese") << QString::fromUtf8("カード/起動.ini");
}

void TestForm1Card::namesOutsideTheCodePage() {
  QFETCH(QString, name);
  // The file as the OS names it, made without Qt: UTF-16 to the native
  // form (the wide API on Windows, UTF-8 bytes on Linux).
  const std::filesystem::path root(folder_->path().toStdU16String());
  const std::filesystem::path file =
      root / std::filesystem::path(name.toStdU16String());
  QVERIFY(std::filesystem::create_directory(file.parent_path()));
  const QString fileName = folder_->filePath(name);

  form_->Edit2->setText("Written");
  TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(run.box, "no box after the write");
  QCOMPARE(run.box->text, QString("Done."));
  TBootConfig expected = quillon::DefaultBootConfig();
  expected.names[1] = "Written";
  QCOMPARE(ReadBytes(file), quillon::FormatBootIni(expected));
  // Nothing was written under another name.
  QCOMPARE(std::distance(std::filesystem::directory_iterator(root),
                         std::filesystem::directory_iterator()),
           1);
  QCOMPARE(
      std::distance(std::filesystem::directory_iterator(file.parent_path()),
                    std::filesystem::directory_iterator()),
      1);

  // Ctrl+O proposes the name and reads the file back.
  form_->Edit2->setText("Changed");
  QStringList proposals;
  form_->SetFileNamePrompt(
      [&](quillon::TFileNameQuestion question, const QString& proposed) {
        if (question != quillon::TFileNameQuestion::kOpen) return QString();
        proposals << proposed;
        return fileName;
      });
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  run = WorkModalWindows(
      [&] { QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier); });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(!run.box, qPrintable("a box after the open: " +
                                run.box.value_or(TBoxSeen()).text));
  QCOMPARE(proposals, QStringList{fileName});
  QCOMPARE(form_->Edit2->text(), QString("Written"));
  QCOMPARE(form_->FileName(), fileName);
}

#ifndef _WIN32
void TestForm1Card::namesThatAreNotUtf8KeepTheirBytes() {
  // A folder and a file named in Latin-1, as another system wrote them.
  const std::filesystem::path root = folder_->path().toStdString();
  const std::filesystem::path folder = root / "d\xE9j\xE0";
  const std::filesystem::path file = folder / "caf\xE9.ini";
  std::filesystem::create_directory(folder);
  // Qt cannot name these to remove them.
  const auto removeFolder =
      qScopeGuard([&] { std::filesystem::remove_all(folder); });
  TBootConfig config = quillon::DefaultBootConfig();
  config.names[0] = "Read back";
  quillon::WriteBootIni(file, config);

  // Dropped: the URI list carries the bytes.
  QMimeData mime;
  mime.setData(
      "text/uri-list",
      "file://" +
          QByteArray::fromStdString(file.native()).toPercentEncoding("/") +
          "\r\n");
  TCommandRun run = WorkModalWindows([&] {
    const QPoint at(450, 350);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(form_.get(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(form_.get(), &drop);
    QApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
  });
  QVERIFY2(!run.box, qPrintable("a box after the drop: " +
                                run.box.value_or(TBoxSeen()).text));
  QCOMPARE(form_->Edit1->text(), QString("Read back"));

  // Written back under the name the dialog shows, damaged as it is.
  form_->Edit2->setText("Written back");
  run = RunCommand(*form_, form_->FileName(), Qt::Key_Return);
  QVERIFY2(run.box, "no box after the write");
  QCOMPARE(run.box->text, QString("Done."));
  config.names[1] = "Written back";
  QCOMPARE(ReadBytes(file), quillon::FormatBootIni(config));
  QCOMPARE(std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator()),
           1);

  // Opened through a dialog, which returns the damaged name: the one
  // entry that shows as it is read.
  const QString shown = form_->FileName();
  quillon::TForm1 fresh;
  fresh.SetFileNamePrompt(
      [&](quillon::TFileNameQuestion, const QString&) { return shown; });
  run = WorkModalWindows([&] { fresh.ActionOpen->trigger(); });
  QVERIFY2(!run.box, qPrintable("a box after the open: " +
                                run.box.value_or(TBoxSeen()).text));
  QCOMPARE(fresh.Edit2->text(), QString("Written back"));
}
#endif

}  // namespace quillon::testing

QTEST_MAIN(quillon::testing::TestForm1Card)
#include "Unit1_card_test.moc"
