// Tests of opening a boot.ini into the main window under the offscreen
// platform: Ctrl+O (ActionOpenExecute) through the real open dialog, a file
// dropped on the window or on a control, what is refused, and that a failed
// open leaves every control as it was.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <string>

#include "config/boot_ini.h"
#include "ui/Unit1.h"
#include "ui/form_test_fixture.h"
#include "ui/radio_group.h"
#include "ui/shape.h"
#include "ui/windows_1252.h"

namespace quillon::testing {

namespace {

// Presses Ctrl+O in Edit1, where the focus starts, with the form's file
// name prompt answering `answer` (empty: the user cancelled), and works the
// modal windows that follow.
TCommandRun RunOpen(TForm1& form, const QString& answer) {
  int prompts = 0;
  form.SetFileNamePrompt([&](quillon::TFileNameQuestion question,
                             const QString&) {
    ++prompts;
    return question == quillon::TFileNameQuestion::kOpen ? answer : QString();
  });
  TCommandRun run = WorkModalWindows(
      [&] { QTest::keyClick(form.Edit1, Qt::Key_O, Qt::ControlModifier); });
  run.prompts = prompts;
  return run;
}

// Every value the window shows, one "control=value" each.
QStringList ControlValues(const TForm1& form) {
  QStringList values{
      QString("RadioGroup1=%1").arg(form.RadioGroup1->ItemIndex()),
      QString("RadioGroup2=%1").arg(form.RadioGroup2->ItemIndex())};
  for (const QLineEdit* edit : form.Edits())
    values << edit->objectName() + "=" + edit->text();
  for (const QScrollBar* bar :
       {form.ScrollBar1, form.ScrollBar2, form.ScrollBar3, form.ScrollBar4,
        form.ScrollBar5, form.ScrollBar6}) {
    values << QString("%1=%2").arg(bar->objectName()).arg(bar->value());
  }
  values << "Shape1=" + form.Shape1->BrushColor().name()
         << "Shape2=" + form.Shape2->BrushColor().name();
  return values;
}

// What ControlValues gives for a window that shows `config`.
QStringList ControlValuesFor(const TBootConfig& config) {
  QStringList values{QString("RadioGroup1=%1").arg(config.bootDefault),
                     QString("RadioGroup2=%1").arg(config.selectionDefault)};
  for (int i = 0; i < 8; ++i) {
    values << QString("Edit%1=").arg(i + 1) +
                  quillon::FromWindows1252(i < 4 ? config.names[i]
                                                 : config.paths[i - 4]);
  }
  const quillon::TBootColor colors[] = {config.textColor,
                                        config.backgroundColor};
  for (int i = 0; i < 6; ++i) {
    const quillon::TBootColor color = colors[i / 3];
    values << QString("ScrollBar%1=%2")
                  .arg(i + 1)
                  .arg(i % 3 == 0   ? color.red
                       : i % 3 == 1 ? color.green
                                    : color.blue);
  }
  for (int i = 0; i < 2; ++i) {
    const quillon::TScreenColor preview = quillon::PreviewColor(colors[i]);
    values << QString("Shape%1=").arg(i + 1) +
                  QColor(preview.red, preview.green, preview.blue).name();
  }
  return values;
}

// A configuration in which every field differs from the defaults.
TBootConfig EveryFieldChanged() {
  TBootConfig config;
  config.bootDefault = 3;
  config.selectionDefault = 6;
  config.names = {"Caf\xE9", "\x80uro", "", "N4"};
  config.paths = {"gp:\\a.fxe", "gp:\\\xC9t\xE9\\b.fxe", "p7", "gp:\\d.fxe"};
  config.textColor = {5, 10, 15};
  config.backgroundColor = {20, 25, 30};
  return config;
}

void WriteBytes(const QString& fileName, const std::string& bytes) {
  QFile file(fileName);
  QVERIFY2(file.open(QIODevice::WriteOnly),
           qPrintable("cannot write " + fileName));
  QCOMPARE(file.write(bytes.data(), qint64(bytes.size())),
           qint64(bytes.size()));
}

}  // namespace

class TestForm1Open : public TFormTest {
  Q_OBJECT

 private slots:
  void openThroughTheDialog();
  void openingRepaintsShape2();
  void dropOpensTheFile_data();
  void dropOpensTheFile();
  void dropOfAnythingElseIsNotTaken_data();
  void dropOfAnythingElseIsNotTaken();
  void failedOpenChangesNothing_data();
  void failedOpenChangesNothing();
};

void TestForm1Open::openThroughTheDialog() {
  // The form's own prompt: Ctrl+O, the name typed into the real open
  // dialog as a user would.
  const QString fileName = folder_->filePath("boot.ini");
  quillon::WriteBootIni(fileName.toStdString(), EveryFieldChanged());
  QPointer<QFileDialog> shown;
  bool asked = false;
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier); },
      [&](QFileDialog* dialog) {
        shown = dialog;
        asked = true;
        QCOMPARE(form_->OpenDialog1, dialog);
        QCOMPARE(dialog->objectName(), QString("OpenDialog1"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(),
                 QStringList{"Gp32 boot configuration (boot.ini)"});
        QLineEdit* name = FocusedNameField(dialog);
        if (name == nullptr) {
          QTest::keyClick(dialog, Qt::Key_Escape);
          return;
        }
        name->selectAll();
        QTest::keyClicks(name, fileName);
        QTest::keyClick(name, Qt::Key_Return);
      });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(asked, "Ctrl+O showed no dialog");
  QVERIFY2(!run.box, qPrintable("a box after opening: " +
                                run.box.value_or(TBoxSeen()).text));
  QCOMPARE(ControlValues(*form_), ControlValuesFor(EveryFieldChanged()));
  // Only the name is kept: a hidden dialog would go on sending screen
  // readers its folder's changes.
  QVERIFY2(shown.isNull(), "the open dialog outlived its command");
  QVERIFY(!form_->OpenDialog1);

  // "Make boot.ini" proposes the file read, and writes back its bytes.
  const QByteArray read = ReadAll(fileName);
  QFile::remove(fileName);
  const TCommandRun save = RunCommand(*form_, fileName);
  QCOMPARE(save.proposed, fileName);
  QVERIFY(save.box);
  QCOMPARE(save.box->text, QString("Done."));
  QCOMPARE(ReadAll(fileName), read);
}

void TestForm1Open::openingRepaintsShape2() {
  // The defaults' background bars stand at 31 already; Shape2 must still
  // leave its pure white for the 248 grey they stand for.
  QCOMPARE(form_->Shape2->BrushColor(), Rgb(255, 255, 255));
  const QString fileName = folder_->filePath("boot.ini");
  quillon::WriteBootIni(fileName.toStdString(), quillon::DefaultBootConfig());
  form_->OpenBootIni(fileName);
  QCOMPARE(form_->Shape2->BrushColor(), Rgb(248, 248, 248));
  QCOMPARE(ControlValues(*form_),
           ControlValuesFor(quillon::DefaultBootConfig()));
  QCOMPARE(form_->FileName(), fileName);
}

void TestForm1Open::dropOpensTheFile_data() {
  QTest::addColumn<QString>("target");  // the widget under the drop
  QTest::addColumn<QPoint>("pos");      // in the target
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("withText");  // the file's name as text too
  QTest::newRow("window") << "Form1" << QPoint(450, 350)
                          << Qt::KeyboardModifiers() << true;
  QTest::newRow("swatch, which takes no drops")
      << "Shape1" << QPoint(10, 10) << Qt::KeyboardModifiers() << true;
  // An edit takes dropped text; a file still goes to the window, whether
  // the drag also carries its name as text or only its URL.
  QTest::newRow("edit") << "Edit1" << QPoint(20, 10) << Qt::KeyboardModifiers()
                        << true;
  QTest::newRow("edit, URL only")
      << "Edit1" << QPoint(20, 10) << Qt::KeyboardModifiers() << false;
  // Shift makes the drag propose a move, which would have the source
  // delete the file: it is taken as a copy.
  QTest::newRow("proposed as a move")
      << "Form1" << QPoint(450, 350)
      << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
}

void TestForm1Open::dropOpensTheFile() {
  QFETCH(QString, target);
  QFETCH(QPoint, pos);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, withText);
  QWidget* widget = target == "Form1" ? form_.get() : Find<QWidget>(target);
  QVERIFY(widget);
  const QString fileName = folder_->filePath("boot.ini");
  quillon::WriteBootIni(fileName.toStdString(), EveryFieldChanged());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(fileName)});
  if (withText) mime.setText(fileName);  // as file managers add
  const Qt::DropActions possible =
      Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

  const TCommandRun run = WorkModalWindows([&] {
    QDragEnterEvent enter(pos, possible, &mime, Qt::LeftButton, modifiers);
    if (modifiers & Qt::ShiftModifier)
      QCOMPARE(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(widget, &enter);
    QVERIFY2(enter.isAccepted(), "the drag was not taken");
    QDragMoveEvent move(pos, possible, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
    QVERIFY2(move.isAccepted(), "the drag was not taken as it moved");
    QDropEvent drop(QPointF(pos), possible, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &drop);
    QVERIFY2(drop.isAccepted(), "the drop was not taken");
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The file is read once the drop has returned.
    QApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
  });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(!run.box, qPrintable("a box after the drop: " +
                                run.box.value_or(TBoxSeen()).text));
  QCOMPARE(ControlValues(*form_), ControlValuesFor(EveryFieldChanged()));
  QCOMPARE(form_->FileName(), fileName);
  QVERIFY(QFile::exists(fileName));
}

void TestForm1Open::dropOfAnythingElseIsNotTaken_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QList<QUrl>>("urls");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("edit1After");  // null: the drag is refused
  const QUrl local = QUrl::fromLocalFile("/tmp/boot.ini");
  QTest::newRow("two files")
      << "Form1" << QList<QUrl>{local, local} << QString() << QString();
  QTest::newRow("a web address")
      << "Form1" << QList<QUrl>{QUrl("https://example.org/boot.ini")}
      << QString() << QString();
  QTest::newRow("text on the window")
      << "Form1" << QList<QUrl>{} << "Lumo" << QString();
  QTest::newRow("text on an edit") << "Edit1" << QList<QUrl>{} << "Lumo"
                                   << "LumoFennick 1.5b";
}

void TestForm1Open::dropOfAnythingElseIsNotTaken() {
  QFETCH(QString, target);
  QFETCH(QList<QUrl>, urls);
  QFETCH(QString, text);
  QFETCH(QString, edit1After);
  QWidget* widget = target == "Form1" ? form_.get() : Find<QWidget>(target);
  QVERIFY(widget);
  const QStringList before = ControlValues(*form_);
  QMimeData mime;
  if (!urls.isEmpty()) mime.setUrls(urls);
  if (!text.isEmpty()) mime.setText(text);
  const QPoint pos(2, 2);
  QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QCOMPARE(enter.isAccepted(), !edit1After.isNull());
  if (!edit1After.isNull()) {
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
    QCOMPARE(form_->Edit1->text(), edit1After);
  } else {
    QCOMPARE(ControlValues(*form_), before);
  }
  QCOMPARE(form_->FileName(), QString());
}

void TestForm1Open::failedOpenChangesNothing_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: made by the row's name
  QTest::addColumn<QString>("text");      // "@" stands for the file's name
  const std::string good = quillon::FormatBootIni(EveryFieldChanged());
  QTest::newRow("missing file") << QByteArray() << "Fichier introuvable.";
  QTest::newRow("a folder")
      << QByteArray() << "@ is not a boot.ini: it is a folder.";
  QTest::newRow("too large")
      << QByteArray()
      << "@ is not a boot.ini: the file is larger than 512 KiB, "
         "the most a boot.ini may hold.";
  QTest::newRow("no boot.ini")
      << QByteArray::fromStdString(good.substr(0, good.find("gp:\\a.fxe") + 3))
      << "@ is not a boot.ini: line 6 has no CR LF.";
  TBootConfig undefined = EveryFieldChanged();
  undefined.names[1] = "a\x81z";
  QTest::newRow("undefined byte in name 2")
      << QByteArray::fromStdString(quillon::FormatBootIni(undefined))
      << "@ cannot be opened: line 3 holds the byte 0x81, which no name or "
         "path may hold.";
  // A name longer than an edit shows cheaply (a real one is a few dozen
  // bytes) is refused, not laid out for seconds.
  TBootConfig huge = EveryFieldChanged();
  huge.names[3] = std::string(32768, 'n');
  QTest::newRow("name 4 too long")
      << QByteArray::fromStdString(quillon::FormatBootIni(huge))
      << "@ cannot be opened: line 5 is 32768 characters long, and an edit "
         "holds at most 32767.";
  TBootConfig control = EveryFieldChanged();
  control.paths[2] = "p\t7";
  QTest::newRow("tab in path 3")
      << QByteArray::fromStdString(quillon::FormatBootIni(control))
      << "@ cannot be opened: line 8 holds the byte 0x09, which no name or "
         "path may hold.";
}

void TestForm1Open::failedOpenChangesNothing() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  const QString fileName = folder_->filePath("boot.ini");
  const QString row = QTest::currentDataTag();
  if (row == "a folder") {
    QVERIFY(QDir(folder_->path()).mkdir("boot.ini"));
  } else if (row == "too large") {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize((qint64(512) << 10) + 1));  // sparse
  } else if (!bytes.isEmpty()) {
    WriteBytes(fileName, bytes.toStdString());
  }
  // The box names the file as the system writes paths.
  text.replace("@", QDir::toNativeSeparators(fileName));
  const QStringList before = ControlValues(*form_);
  const TCommandRun run = RunOpen(*form_, fileName);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(run.box, "no error box");
  QCOMPARE(run.box->objectName, QString("ErrorBox"));
  QCOMPARE(run.box->icon, QMessageBox::Critical);
  QCOMPARE(run.box->text, text);
  QCOMPARE(ControlValues(*form_), before);
  QCOMPARE(form_->FileName(), QString());
}

}  // namespace quillon::testing

QTEST_MAIN(quillon::testing::TestForm1Open)
#include "Unit1_open_test.moc"
