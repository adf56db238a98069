// Tests of the main window under the offscreen platform: the controls as
// they start, the rows and the stacking, what the keyboard and the mouse can
// do to them, and the "Make boot.ini" command with the real message boxes,
// its file name given through the form's prompt; one test drives the real
// QFileDialog behind that prompt.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "ui/Unit1.h"
#include "ui/accessibility.h"
#include "ui/error_display.h"
#include "ui/radio_group.h"
#include "ui/shape.h"
#include "ui/windows_1252.h"

using quillon::TBootConfig;
using quillon::TForm1;

namespace {

// What a message box showed before the test dismissed it.
struct TBoxSeen {
  QString objectName;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QMessageBox::StandardButton> buttons;
  // As a screen reader has it.
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString textAttributes;  // of the box's text
  QString iconName;        // empty where there is no icon
};

TBoxSeen SeeBox(QMessageBox* box) {
  TBoxSeen seen;
  seen.objectName = box->objectName();
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons())
    seen.buttons << box->standardButton(button);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
  seen.role = accessible->role();
  seen.name = accessible->text(QAccessible::Name);
  for (QLabel* label : box->findChildren<QLabel*>()) {
    QAccessibleInterface* part = QAccessible::queryAccessibleInterface(label);
    if (label->text() == box->text() && part->textInterface() != nullptr) {
      int start = 0;
      int end = 0;
      seen.textAttributes = part->textInterface()->attributes(0, &start, &end);
    }
    if (!label->pixmap().isNull())
      seen.iconName = part->text(QAccessible::Name);
  }
  return seen;
}

// One run of the command, as the modal windows saw it.
struct TCommandRun {
  int prompts = 0;              // times the form asked for a file name
  QString proposed;             // the name it proposed, the last time
  std::optional<TBoxSeen> box;  // the message box, if any
  QStringList unexpected;       // any other modal window, or a time-out
};

// A modal window that takes longer than this to be dealt with fails the
// test instead of hanging it.
constexpr int kModalMilliseconds = 10000;

// Runs `act` (which opens modal windows from inside its exec()) and works
// each of them: a file dialog goes to `onDialog` (unexpected without one);
// a message box is recorded and its OK button clicked; anything else is
// closed. Past the deadline every modal window is closed and the run
// records the time-out.
TCommandRun WorkModalWindows(
    const std::function<void()>& act,
    const std::function<void(QFileDialog*)>& onDialog = nullptr) {
  TCommandRun run;
  QPointer<QWidget> handled;
  QDeadlineTimer deadline(kModalMilliseconds);
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (deadline.hasExpired()) {
      if (modal == nullptr) return;
      run.unexpected
          << QString("timed out in %1").arg(modal->metaObject()->className());
      modal->close();
      return;
    }
    if (modal == nullptr || modal == handled || !modal->isVisible()) return;
    handled = modal;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (onDialog) {
        onDialog(dialog);
      } else {
        run.unexpected << "a file dialog";
        dialog->reject();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      const TBoxSeen seen = SeeBox(box);
      if (run.box) run.unexpected << "second box: " + seen.text;
      run.box = seen;
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        QTest::mouseClick(ok, Qt::LeftButton);
      } else {
        box->reject();
      }
    } else {
      run.unexpected << modal->metaObject()->className();
      modal->close();
    }
  });
  poll.start();
  act();
  return run;
}

// Clicks Button1 (or presses `key` on it) with the form's file name prompt
// answering `answer` (empty: the user cancelled), and works the modal
// windows that follow.
TCommandRun RunCommand(TForm1& form, const QString& answer,
                       Qt::Key key = Qt::Key_unknown) {
  int prompts = 0;
  QString proposed;
  form.SetFileNamePrompt([&](quillon::TFileNameQuestion question,
                             const QString& name) {
    ++prompts;
    proposed = name;
    return question == quillon::TFileNameQuestion::kSave ? answer : QString();
  });
  TCommandRun run = WorkModalWindows([&] {
    if (key == Qt::Key_unknown) {
      QTest::mouseClick(form.Button1, Qt::LeftButton);
    } else {
      form.Button1->setFocus();
      QTest::keyClick(form.Button1, key);
    }
  });
  run.prompts = prompts;
  run.proposed = proposed;
  return run;
}

// The field a file dialog opens with the focus in, its file name field, as
// a user finds it; null when the focus has not arrived in time.
QLineEdit* FocusedNameField(QFileDialog* dialog) {
  QLineEdit* name = nullptr;
  const bool focused = QTest::qWaitFor(
      [&] {
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name != nullptr && dialog->isAncestorOf(name);
      },
      kModalMilliseconds / 2);
  return focused ? name : nullptr;
}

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

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

QByteArray Bytes(const TBootConfig& config) {
  return QByteArray::fromStdString(quillon::FormatBootIni(config));
}

QColor Rgb(int red, int green, int blue) { return QColor(red, green, blue); }

// The on-screen rectangle of one part of a scroll bar.
QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Paints its whole area in one color.
class TFill : public QWidget {
 public:
  TFill(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), color_);
  }

 private:
  QColor color_;
};

void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                        Qt::NoModifier);
  }
}

}  // namespace

class TestForm1 : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void window();
  void closingEndsTheEventLoop();
  void controls_data();
  void controls();
  void labelsFitTheirText_data();
  void labelsFitTheirText();
  void rows_data();
  void rows();
  void defaults();
  void coveredPartsTakeNoClicks();
  void coveredPartsStayHidden();
  void radioGroupsKeepOneSelection_data();
  void radioGroupsKeepOneSelection();
  void tabOrder();
  void scrollBarsStepByOne_data();
  void scrollBarsStepByOne();
  void scrollBarShowsItsFocus();
  void swatches_data();
  void swatches();
  void editsKeepWritableText_data();
  void editsKeepWritableText();
  void accessibleNames_data();
  void accessibleNames();
  void textPieces_data();
  void textPieces();
  void editTextQueriesAnswer_data();
  void editTextQueriesAnswer();
  void editsTakeOnlyWritableTextFromAssistiveTechnology();
  void colorDescriptions_data();
  void colorDescriptions();

  void commandWritesTheWindow_data();
  void commandWritesTheWindow();
  void realSaveDialog();
  void cancelWritesNothing();
  void secondRunReusesTheName();
  void failureShowsTheErrorBox_data();
  void failureShowsTheErrorBox();
  void unwritableTextRefusesTheCommand();
  void bootText_data();
  void bootText();
  void unreadableBootText_data();
  void unreadableBootText();
  void windows1252Table();
  void anyFailureOfACommandIsShown();
  void openThroughTheDialog();
  void openingRepaintsShape2();
  void dropOpensTheFile_data();
  void dropOpensTheFile();
  void dropOfAnythingElseIsNotTaken_data();
  void dropOfAnythingElseIsNotTaken();
  void failedOpenChangesNothing_data();
  void failedOpenChangesNothing();
  void errorTextGetsAFullStop_data();
  void errorTextGetsAFullStop();
  void applicationTitle_data();
  void applicationTitle();

 private:
  template <typename T>
  T* Find(const QString& name) const {
    T* widget = form_->findChild<T*>(name);
    if (widget == nullptr)
      qWarning("no %s named %s", T::staticMetaObject.className(),
               qPrintable(name));
    return widget;
  }
  // Clicks the window at a client point, so that whichever control is on
  // top there gets the click.
  void ClickAt(QPoint point) {
    QWidget* target = form_->childAt(point);
    if (target == nullptr) target = form_.get();
    QTest::mouseClick(target, Qt::LeftButton, {},
                      target->mapFrom(form_.get(), point));
  }

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QTemporaryDir> folder_;
};

void TestForm1::init() {
  // These tests work Qt's own save dialog; the system's (Windows') is the
  // end-to-end test's.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
}

void TestForm1::cleanup() {
  form_.reset();
  folder_.reset();
}

void TestForm1::window() {
  QCOMPARE(form_->objectName(), QString("Form1"));
  QCOMPARE(form_->windowTitle(), QString("Quillon conf"));
  QCOMPARE(form_->windowType(), Qt::Tool);
#ifdef Q_OS_WIN
  // The native look: a static Qt has only the styles linked into the program.
  QCOMPARE(QApplication::style()->name(), QString("windowsvista"));
#endif
  const Qt::WindowFlags flags = form_->windowFlags();
  QVERIFY2(flags & Qt::WindowCloseButtonHint, "no close button");
  QVERIFY2(
      !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowContextHelpButtonHint)),
      "a title bar button besides close");
  QCOMPARE(form_->size(), QSize(580, 446));
  QCOMPARE(form_->minimumSize(), QSize(580, 446));
  QCOMPARE(form_->maximumSize(), QSize(580, 446));
  QCOMPARE(form_->pos(), QPoint(194, 115));
  QCOMPARE(form_->palette().color(QPalette::Window),
           form_->palette().color(QPalette::Button));

  const QFont font = form_->font();
  QCOMPARE(font.family(), QString("MS Sans Serif"));
  QCOMPARE(font.pointSize(), 8);
  const QFontInfo shown(font);
  QVERIFY2(QStringList({"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                        "Liberation Sans", "DejaVu Sans"})
               .contains(shown.family()),
           qPrintable("font shown as " + shown.family()));
  qInfo("font shown: %s, %d px at %d dpi", qPrintable(shown.family()),
        shown.pixelSize(), form_->logicalDpiY());
  if (form_->logicalDpiY() == 96) QCOMPARE(shown.pixelSize(), 11);
}

void TestForm1::closingEndsTheEventLoop() {
  // Qt leaves tool windows out of quit-on-last-window-closed by default.
  QVERIFY(form_->testAttribute(Qt::WA_QuitOnClose));
  QTimer::singleShot(0, form_.get(), &QWidget::close);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout,
                   [] { QCoreApplication::exit(1); });
  watchdog.start(5000);
  QCOMPARE(QApplication::exec(), 0);
}

void TestForm1::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  auto row = [](const char* name, QRect geometry, const char* text) {
    QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(text);
  };
  row("RadioGroup1", {8, 8, 329, 385}, "Boot default");
  row("RadioGroup2", {40, 48, 297, 345}, "Selection default");
  row("Edit1", {72, 72, 121, 21}, "Fennick 1.5b");
  row("Edit2", {72, 112, 121, 21}, "Tethra");
  row("Edit3", {72, 152, 121, 21}, "Lumo");
  row("Edit4", {72, 192, 121, 21}, "Orvalis");
  row("Edit5", {200, 72, 121, 21}, "gp:\\gpmm\\fennick.fxe");
  row("Edit6", {200, 112, 121, 21}, "gp:\\gpmm\\tethra.fxe");
  row("Edit7", {200, 152, 121, 21}, "gp:\\gpmm\\lumo.fxe");
  row("Edit8", {200, 192, 121, 21}, "gp:\\gpmm\\orvalis.fxe");
  row("ScrollBar1", {352, 48, 121, 17}, "");
  row("ScrollBar2", {352, 72, 121, 17}, "");
  row("ScrollBar3", {352, 96, 121, 17}, "");
  row("ScrollBar4", {352, 144, 121, 17}, "");
  row("ScrollBar5", {352, 168, 121, 17}, "");
  row("ScrollBar6", {352, 192, 121, 17}, "");
  row("Shape1", {528, 72, 33, 33}, "");
  row("Shape2", {528, 152, 33, 33}, "");
  row("Button1", {400, 240, 129, 25}, "Make boot.ini");
}

void TestForm1::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QWidget* widget = Find<QWidget>(name);
  QVERIFY(widget);
  QCOMPARE(widget->parentWidget(), form_.get());
  QCOMPARE(widget->geometry(), geometry);
  if (auto* group = qobject_cast<QGroupBox*>(widget))
    QCOMPARE(group->title(), text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    QCOMPARE(edit->text(), text);
  if (auto* button = qobject_cast<QPushButton*>(widget))
    QCOMPARE(button->text(), text);
}

void TestForm1::labelsFitTheirText_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QPoint>("topLeft");
  QTest::addColumn<QString>("text");
  QTest::newRow("StaticText1")
      << "StaticText1" << QPoint(40, 32) << "Boot selector";
  QTest::newRow("Label1") << "Label1" << QPoint(352, 32) << "Text color :";
  QTest::newRow("Label2") << "Label2" << QPoint(352, 128)
                          << "Background color :";
  QTest::newRow("Label3") << "Label3" << QPoint(480, 56) << "Red";
  QTest::newRow("Label4") << "Label4" << QPoint(480, 80) << "Green";
  QTest::newRow("Label5") << "Label5" << QPoint(480, 104) << "Blue";
  QTest::newRow("Label6") << "Label6" << QPoint(480, 144) << "Red";
  QTest::newRow("Label7") << "Label7" << QPoint(480, 168) << "Green";
  QTest::newRow("Label8") << "Label8" << QPoint(480, 192) << "Blue";
}

void TestForm1::labelsFitTheirText() {
  QFETCH(QString, name);
  QFETCH(QPoint, topLeft);
  QFETCH(QString, text);
  auto* label = Find<QLabel>(name);
  QVERIFY(label);
  QCOMPARE(label->text(), text);
  QCOMPARE(label->pos(), topLeft);
  const QSize needed = label->fontMetrics().size(Qt::TextSingleLine, text);
  QVERIFY2(
      label->width() >= needed.width() && label->height() >= needed.height(),
      qPrintable(QString("%1 is %2x%3 but its text needs %4x%5")
                     .arg(name)
                     .arg(label->width())
                     .arg(label->height())
                     .arg(needed.width())
                     .arg(needed.height())));
  QVERIFY2(label->focusPolicy() == Qt::NoFocus, "a label takes focus");
}

void TestForm1::rows_data() {
  QTest::addColumn<QString>("group");
  QTest::addColumn<int>("index");
  QTest::addColumn<QRect>("clientGeometry");
  QTest::addColumn<QString>("caption");
  static const char* const kCaptions[] = {"",
                                          "",
                                          "",
                                          "",
                                          "European firmware",
                                          "Drannet 0.31",
                                          "Kelpie 0.99",
                                          "SMC Recovery"};
  for (int i = 0; i <= 8; ++i) {
    QTest::addRow("RadioGroup1 %d", i)
        << "RadioGroup1" << i << QRect(16, 25 + 40 * i, 319, 40) << QString();
  }
  for (int i = 0; i <= 7; ++i) {
    QTest::addRow("RadioGroup2 %d", i)
        << "RadioGroup2" << i << QRect(48, 65 + 40 * i, 287, 40)
        << QString(kCaptions[i]);
  }
}

void TestForm1::rows() {
  QFETCH(QString, group);
  QFETCH(int, index);
  QFETCH(QRect, clientGeometry);
  QFETCH(QString, caption);
  auto* radioGroup = Find<quillon::TRadioGroup>(group);
  QVERIFY(radioGroup);
  QCOMPARE(radioGroup->Count(), group == "RadioGroup1" ? 9 : 8);
  QRadioButton* button = radioGroup->Button(index);
  QCOMPARE(button->objectName(), group + "Button" + QString::number(index));
  const QRect shown(button->mapTo(form_.get(), QPoint(0, 0)), button->size());
  QCOMPARE(shown, clientGeometry);
  QCOMPARE(button->text(), caption);
}

void TestForm1::defaults() {
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 0);
  QVERIFY(form_->RadioGroup1->Button(0)->isChecked());
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 4);
  QCOMPARE(form_->RadioGroup2->Button(4)->text(), QString("European firmware"));
  for (QScrollBar* bar :
       {form_->ScrollBar1, form_->ScrollBar2, form_->ScrollBar3})
    QCOMPARE(bar->value(), 0);
  for (QScrollBar* bar :
       {form_->ScrollBar4, form_->ScrollBar5, form_->ScrollBar6})
    QCOMPARE(bar->value(), 31);
  QCOMPARE(form_->Shape1->BrushColor(), Rgb(0, 0, 0));
  QCOMPARE(form_->Shape2->BrushColor(), Rgb(255, 255, 255));
  QCOMPARE(form_->StaticText1->text(), QString("Boot selector"));
  QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  const std::optional<TBootConfig> config = form_->CollectBootConfig();
  QVERIFY(config);
  QVERIFY2(*config == quillon::DefaultBootConfig(),
           "the window does not start on the defaults");
}

void TestForm1::coveredPartsTakeNoClicks() {
  // Row 3 of RadioGroup1 lies under RadioGroup2 except for its left strip.
  // Rows 5..8 of RadioGroup1 lie under RadioGroup2's captioned buttons
  // except for their left strip: a click there goes to RadioGroup2.
  ClickAt({200, 325});  // row 7, right of "Kelpie 0.99"
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 0);
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 6);
  ClickAt({30, 25 + 3 * 40 + 20});  // row 3, in the visible strip
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 3);
  // An edit covers RadioGroup2's uncaptioned button of its row.
  ClickAt({150, 82});
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 6);
  QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  ClickAt({196, 82});  // the strip between Edit1 and Edit5
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 0);
}

void TestForm1::coveredPartsStayHidden() {
  // Paint the buttons underneath all over, RadioGroup1's red and
  // RadioGroup2's blue; where something covers them that color may not show.
  for (quillon::TRadioGroup* group : {form_->RadioGroup1, form_->RadioGroup2}) {
    for (int i = 0; i < group->Count(); ++i) {
      QRadioButton* button = group->Button(i);
      auto* paint =
          new TFill(group == form_->RadioGroup1 ? Qt::red : Qt::blue, button);
      paint->setGeometry(button->rect());
      paint->show();
    }
  }
  const QImage shot = form_->grab().toImage();
  // Tinted counts too: a translucent cover would let the color through.
  auto isRed = [&](QPoint p) {
    const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
    return c.red() - c.green() > 60;
  };
  auto isBlue = [&](QPoint p) {
    const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
    return c.blue() - c.green() > 60;
  };
  QVERIFY2(isRed({36, 305}), "fixture broken: RadioGroup1's strip is not red");
  QVERIFY2(isBlue({196, 85}),
           "fixture broken: RadioGroup2's strip is not blue");
  QVERIFY2(!isRed({200, 300}), "RadioGroup1 shows through RadioGroup2");
  QVERIFY2(!isRed({44, 200}), "RadioGroup1 shows through RadioGroup2's frame");
  QVERIFY2(!isRed({60, 40}), "RadioGroup1 shows through StaticText1");
  QVERIFY2(!isBlue({150, 85}), "RadioGroup2 shows through Edit1");
  QVERIFY2(!isBlue({250, 205}), "RadioGroup2 shows through Edit8");
}

void TestForm1::radioGroupsKeepOneSelection_data() {
  QTest::addColumn<QString>("group");
  QTest::addColumn<int>("start");
  QTest::newRow("RadioGroup1") << "RadioGroup1" << 0;
  QTest::newRow("RadioGroup2") << "RadioGroup2" << 4;
}

void TestForm1::radioGroupsKeepOneSelection() {
  QFETCH(QString, group);
  QFETCH(int, start);
  auto* radioGroup = Find<quillon::TRadioGroup>(group);
  QVERIFY(radioGroup);
  auto checkedCount = [&] {
    int count = 0;
    for (int i = 0; i < radioGroup->Count(); ++i)
      count += radioGroup->Button(i)->isChecked();
    return count;
  };
  QRadioButton* selected = radioGroup->Button(start);
  // Clicking or pressing Space on the selected button does not clear it.
  QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(6, 20));
  QCOMPARE(radioGroup->ItemIndex(), start);
  selected->setFocus();
  QTest::keyClick(selected, Qt::Key_Space);
  QCOMPARE(radioGroup->ItemIndex(), start);
  // Arrow keys move the one selection; at the ends they stop.
  QTest::keyClick(selected, Qt::Key_Down);
  QCOMPARE(radioGroup->ItemIndex(), start + 1);
  QCOMPARE(checkedCount(), 1);
  for (int i = 0; i < 12; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(radioGroup->ItemIndex(), radioGroup->Count() - 1);
  for (int i = 0; i < 12; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QCOMPARE(radioGroup->ItemIndex(), 0);
  QCOMPARE(checkedCount(), 1);
  QCOMPARE(QApplication::focusWidget(), radioGroup->Button(0));
}

void TestForm1::tabOrder() {
  const QList<QWidget*> expected{form_->Edit1,
                                 form_->Edit2,
                                 form_->Edit3,
                                 form_->Edit4,
                                 form_->Edit5,
                                 form_->Edit6,
                                 form_->Edit7,
                                 form_->Edit8,
                                 form_->RadioGroup1->Button(0),
                                 form_->RadioGroup2->Button(4),
                                 form_->Button1,
                                 form_->ScrollBar1,
                                 form_->ScrollBar2,
                                 form_->ScrollBar3,
                                 form_->ScrollBar4,
                                 form_->ScrollBar5,
                                 form_->ScrollBar6,
                                 form_->Edit1};
  auto walk = [&](Qt::Key key, const QList<QWidget*>& stops) {
    for (qsizetype i = 1; i < stops.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), key);
      QWidget* now = QApplication::focusWidget();
      QVERIFY2(now == stops[i],
               qPrintable(QString("stop %1 is %2, expected %3")
                              .arg(i)
                              .arg(now ? now->objectName() : "nothing")
                              .arg(stops[i]->objectName())));
    }
  };
  QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  walk(Qt::Key_Tab, expected);
  QList<QWidget*> reversed(expected.rbegin(), expected.rend());
  walk(Qt::Key_Backtab, reversed);
  // A group's one stop follows its selection.
  form_->RadioGroup1->SetItemIndex(3);
  form_->Edit8->setFocus();
  QTest::keyClick(form_->Edit8, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->RadioGroup1->Button(3));
}

void TestForm1::scrollBarsStepByOne_data() {
  QTest::addColumn<int>("bar");
  for (int bar = 1; bar <= 6; ++bar) QTest::addRow("ScrollBar%d", bar) << bar;
}

void TestForm1::scrollBarsStepByOne() {
  QFETCH(int, bar);
  auto* scrollBar = Find<QScrollBar>(QString("ScrollBar%1").arg(bar));
  QVERIFY(scrollBar);
  quillon::TShape* swatch = bar <= 3 ? form_->Shape1 : form_->Shape2;
  auto swatchChannel = [&] {
    const QColor c = swatch->BrushColor();
    const int channel = (bar - 1) % 3;
    return channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue();
  };
  auto expectValue = [&](int value, const char* how) {
    QVERIFY2(scrollBar->value() == value,
             qPrintable(QString("after %1: %2, expected %3")
                            .arg(how)
                            .arg(scrollBar->value())
                            .arg(value)));
    QVERIFY2(swatchChannel() == value * 8,
             qPrintable(QString("swatch did not follow %1").arg(how)));
  };
  auto clickOn = [&](QStyle::SubControl part) {
    QTest::mouseClick(scrollBar, Qt::LeftButton, {},
                      ScrollBarPart(scrollBar, part).center());
  };
  QCOMPARE(scrollBar->minimum(), 0);
  QCOMPARE(scrollBar->maximum(), 31);
  QCOMPARE(scrollBar->orientation(), Qt::Horizontal);

  scrollBar->setFocus();
  QTest::keyClick(scrollBar, Qt::Key_Home);
  expectValue(0, "Home");
  QTest::keyClick(scrollBar, Qt::Key_Left);
  expectValue(0, "Left at 0");
  QTest::keyClick(scrollBar, Qt::Key_Right);
  expectValue(1, "Right");
  QTest::keyClick(scrollBar, Qt::Key_PageDown);
  expectValue(2, "PageDown");

  clickOn(QStyle::SC_ScrollBarAddLine);
  expectValue(3, "a click on the right arrow");
  clickOn(QStyle::SC_ScrollBarAddPage);
  expectValue(4, "a click in the trough");
  clickOn(QStyle::SC_ScrollBarSubPage);
  expectValue(3, "a click in the trough on the left");

  // Drag the thumb beyond the right end, though not so far that the
  // Windows styles snap it back (as Windows does past a set distance).
  const QPoint thumb =
      ScrollBarPart(scrollBar, QStyle::SC_ScrollBarSlider).center();
  const QPoint beyond(scrollBar->width() + 20, thumb.y());
  QTest::mousePress(scrollBar, Qt::LeftButton, {}, thumb);
  QMouseEvent move(QEvent::MouseMove, QPointF(beyond),
                   scrollBar->mapToGlobal(QPointF(beyond)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(scrollBar, &move);
  expectValue(31, "dragging the thumb");
  QTest::mouseRelease(scrollBar, Qt::LeftButton, {}, beyond);
  QTest::keyClick(scrollBar, Qt::Key_Right);
  expectValue(31, "Right at 31");
  QTest::keyClick(scrollBar, Qt::Key_End);
  expectValue(31, "End");
  clickOn(QStyle::SC_ScrollBarAddLine);
  expectValue(31, "a click on the right arrow at 31");
}

void TestForm1::scrollBarShowsItsFocus() {
  QScrollBar* bar = form_->ScrollBar1;
  const QImage before = bar->grab().toImage();
  form_->Button1->setFocus();
  QTest::keyClick(form_->Button1, Qt::Key_Tab);
  QVERIFY(bar->hasFocus());
  QVERIFY2(bar->grab().toImage() != before, "the focused bar looks the same");
  QTest::keyClick(bar, Qt::Key_Tab);
  QCOMPARE(bar->grab().toImage(), before);
}

void TestForm1::swatches_data() {
  QTest::addColumn<QList<int>>("bars");  // positions of ScrollBar1..6, in turn
  QTest::addColumn<QColor>("shape1");
  QTest::addColumn<QColor>("shape2");
  QTest::newRow("untouched")
      << QList<int>{0, 0, 0, 31, 31, 31} << Rgb(0, 0, 0) << Rgb(255, 255, 255);
  QTest::newRow("ScrollBar5 to 30")
      << QList<int>{0, 0, 0, 31, 30, 31} << Rgb(0, 0, 0) << Rgb(248, 240, 248);
  QTest::newRow("text 1, 2, 3") << QList<int>{1, 2, 3, 31, 31, 31}
                                << Rgb(8, 16, 24) << Rgb(255, 255, 255);
  QTest::newRow("text blue only") << QList<int>{0, 0, 31, 31, 31, 31}
                                  << Rgb(0, 0, 248) << Rgb(255, 255, 255);
  QTest::newRow("background red 0")
      << QList<int>{0, 0, 0, 0, 31, 31} << Rgb(0, 0, 0) << Rgb(0, 248, 248);
  QTest::newRow("background there and back")
      << QList<int>{0, 0, 0, 31, 31, 31, 30, 31} << Rgb(0, 0, 0)
      << Rgb(248, 248, 248);
}

void TestForm1::swatches() {
  QFETCH(QList<int>, bars);
  QFETCH(QColor, shape1);
  QFETCH(QColor, shape2);
  QScrollBar* const all[] = {form_->ScrollBar1, form_->ScrollBar2,
                             form_->ScrollBar3, form_->ScrollBar4,
                             form_->ScrollBar5, form_->ScrollBar6};
  // Entries past the sixth are further moves of ScrollBar6.
  for (qsizetype i = 0; i < bars.size(); ++i)
    all[std::min<qsizetype>(i, 5)]->setValue(bars[i]);
  QCOMPARE(form_->Shape1->BrushColor(), shape1);
  QCOMPARE(form_->Shape2->BrushColor(), shape2);
  // What is on screen, inside the outline.
  const QImage one = form_->Shape1->grab().toImage();
  const QImage two = form_->Shape2->grab().toImage();
  QCOMPARE(one.pixelColor(one.rect().center()), shape1);
  QCOMPARE(two.pixelColor(two.rect().center()), shape2);
  QCOMPARE(one.pixelColor(0, 0), QColor(Qt::black));
}

void TestForm1::editsKeepWritableText_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  const QString kept = "kept";
  QTest::newRow("paste CR LF") << "paste"
                               << "one\r\ntwo\n"
                               << "keptone two";
  QTest::newRow("paste a path with its line end") << "paste"
                                                  << "gp:\\a.fxe\n"
                                                  << "keptgp:\\a.fxe";
  QTest::newRow("drop CR LF") << "drop"
                              << "a\r\nb"
                              << "kepta b";
  QTest::newRow("type Western European")
      << "type" << QString::fromUtf8("Café €ß")
      << QString::fromUtf8("keptCafé €ß");
  QTest::newRow("paste Western European")
      << "paste" << QString::fromUtf8("Ærø ‰")
      << QString::fromUtf8("keptÆrø ‰");
  QTest::newRow("type a letter the set lacks")
      << "type" << QString::fromUtf8("aĀb") << "keptab";
  QTest::newRow("paste a letter the set lacks")
      << "paste" << QString::fromUtf8("aĀb") << kept;
  QTest::newRow("drop a letter the set lacks")
      << "drop" << QString::fromUtf8("中文") << kept;
  QTest::newRow("paste an emoji") << "paste" << QString::fromUtf8("x😀") << kept;
  // A converter may map a look-alike to its ASCII twin; that is refused too.
  QTest::newRow("paste a fullwidth letter")
      << "paste" << QString::fromUtf8("ａ") << kept;
  // Composed, "e" + U+0301 is "é", which the set has.
  QTest::newRow("paste a decomposed letter")
      << "paste" << QString::fromUtf8("Cafe\u0301")
      << QString::fromUtf8("keptCafe\u0301");
  QTest::newRow("paste a tab") << "paste"
                               << "a\tb" << kept;
  QTest::newRow("paste DEL") << "paste" << QString("a\x7f") << kept;
  // U+0081 would be byte 0x81, which the set leaves undefined.
  QTest::newRow("paste a C1 control")
      << "paste" << QString(QChar(0x81)) << kept;
  QTest::newRow("paste past 32767 characters")
      << "paste" << QString(40000, u'x') << kept + QString(40000, u'x');
}

void TestForm1::editsKeepWritableText() {
  QFETCH(QString, how);
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QLineEdit* edit = form_->Edit3;
  edit->setText("kept");
  edit->setFocus();
  edit->end(false);
  if (how == "paste") {
    QGuiApplication::clipboard()->setText(input);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  } else if (how == "type") {
    TypeText(edit, input);
    QTest::keyClick(edit, Qt::Key_Return);  // never a line break
  } else {
    QMimeData data;
    data.setText(input);
    const QPoint at = edit->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &move);
    QDropEvent drop(QPointF(edit->width() - 2, at.y()), Qt::CopyAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
  }
  QCOMPARE(edit->text(), expected);
  QVERIFY(!edit->text().contains(u'\n') && !edit->text().contains(u'\r'));
}

void TestForm1::accessibleNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("accessibleName");
  // The group's name is its container's, not repeated in each button.
  QTest::newRow("b0") << "RadioGroup1Button0"
                      << "Boot selector";
  QTest::newRow("b3") << "RadioGroup1Button3"
                      << "Lumo, entry 3";
  QTest::newRow("b8") << "RadioGroup1Button8"
                      << "SMC Recovery, entry 8";
  QTest::newRow("s3") << "RadioGroup2Button2"
                      << "Lumo, entry 3";
  QTest::newRow("s8") << "RadioGroup2Button7"
                      << "SMC Recovery, entry 8";
  QTest::newRow("Edit3") << "Edit3"
                         << "Name of entry 3";
  QTest::newRow("Edit7") << "Edit7"
                         << "Path of entry 3";
  QTest::newRow("ScrollBar5") << "ScrollBar5"
                              << "Background color Green";
  QTest::newRow("Shape1") << "Shape1"
                          << "Text color preview";
  QTest::newRow("Shape2") << "Shape2"
                          << "Background color preview";
}

void TestForm1::accessibleNames() {
  QFETCH(QString, name);
  QFETCH(QString, accessibleName);
  QWidget* widget = Find<QWidget>(name);
  QVERIFY(widget);
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestForm1::textPieces_data() {
  using quillon::TTextPiece;
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("boundary");  // a QAccessible::TextBoundaryType
  QTest::addColumn<int>("which");     // a quillon::TTextPiece
  QTest::addColumn<int>("offset");
  QTest::addColumn<QString>("piece");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  const QString name = "Fennick 1.5b";
  const int word = QAccessible::WordBoundary;
  const int at = int(TTextPiece::kAt);
  const int before = int(TTextPiece::kBefore);
  const int after = int(TTextPiece::kAfter);
  // A word runs to the start of the next one.
  QTest::newRow("word with its space")
      << name << word << at << 3 << "Fennick " << 0 << 8;
  QTest::newRow("last word") << name << word << at << 11 << "1.5b" << 8 << 12;
  // Where Qt's own interface never returns.
  QTest::newRow("word at the end")
      << name << word << at << 12 << "" << 12 << 12;
  QTest::newRow("word before the end")
      << name << word << before << 12 << "1.5b" << 8 << 12;
  QTest::newRow("word after the last")
      << name << word << after << 9 << "" << 12 << 12;
  QTest::newRow("word before the first")
      << name << word << before << 2 << "" << 0 << 0;
  QTest::newRow("word after the first")
      << name << word << after << 0 << "1.5b" << 8 << 12;
  QTest::newRow("path") << "gp:\\gpmm\\lumo.fxe" << word << at << 5 << "gpmm\\"
                        << 4 << 9;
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
  QTest::newRow("line at the end")
      << "Lumo" << line << at << 4 << "Lumo" << 0 << 4;
  QTest::newRow("line before") << "Lumo" << line << before << 4 << "" << 0 << 0;
  QTest::newRow("line after") << "Lumo" << line << after << 0 << "" << 4 << 4;
  QTest::newRow("paragraph") << "Lumo" << int(QAccessible::ParagraphBoundary)
                             << at << 2 << "Lumo" << 0 << 4;
  QTest::newRow("whole text")
      << "Lumo" << int(QAccessible::NoBoundary) << at << 4 << "Lumo" << 0 << 4;
  const int character = QAccessible::CharBoundary;
  QTest::newRow("char at the end")
      << "Lumo" << character << at << 4 << "" << 4 << 4;
  QTest::newRow("char before the end")
      << "Lumo" << character << before << 4 << "o" << 3 << 4;
  QTest::newRow("char before the start")
      << "Lumo" << character << before << 0 << "" << 0 << 0;
  QTest::newRow("surrogate pair") << QString::fromUtf8("a😀b") << character << at
                                  << 1 << QString::fromUtf8("😀") << 1 << 3;
  QTest::newRow("after a surrogate pair")
      << QString::fromUtf8("a😀b") << character << after << 1 << "b" << 3 << 4;
  QTest::newRow("-1 is the end")
      << "Lumo" << character << before << -1 << "o" << 3 << 4;
  QTest::newRow("past the end") << "Lumo" << word << at << 5 << "" << -1 << -1;
  QTest::newRow("below 0") << "Lumo" << line << at << -2 << "" << -1 << -1;
  QTest::newRow("empty word") << "" << word << at << 0 << "" << 0 << 0;
  QTest::newRow("empty line") << "" << line << at << 0 << "" << 0 << 0;
}

void TestForm1::textPieces() {
  QFETCH(QString, text);
  QFETCH(int, boundary);
  QFETCH(int, which);
  QFETCH(int, offset);
  QFETCH(QString, piece);
  QFETCH(int, start);
  QFETCH(int, end);
  int gotStart = -9;
  int gotEnd = -9;
  QCOMPARE(quillon::TextPiece(text, QAccessible::TextBoundaryType(boundary),
                              quillon::TTextPiece(which), offset, &gotStart,
                              &gotEnd),
           piece);
  QCOMPARE(gotStart, start);
  QCOMPARE(gotEnd, end);
}

void TestForm1::editTextQueriesAnswer_data() {
  QTest::addColumn<QString>("text");  // null: the edit's own
  for (int i = 1; i <= 8; ++i) QTest::addRow("Edit%d", i) << QString();
  QTest::newRow("empty") << "";
  QTest::newRow("spaces") << "  a  b  ";
  QTest::newRow("decomposed") << QString::fromUtf8("Cafe\u0301 x");
  QTest::newRow("sentences") << "One. Two! Three?";
}

void TestForm1::editTextQueriesAnswer() {
  // Every boundary type, AT-SPI's and the others that other platforms ask
  // for, at every offset and one past each end.
  QFETCH(QString, text);
  QLineEdit* edit = form_->Edit1;
  if (text.isNull()) {
    edit = Find<QLineEdit>(QTest::currentDataTag());
  } else {
    edit->setText(text);
  }
  QVERIFY(edit);
  QAccessibleTextInterface* iface =
      QAccessible::queryAccessibleInterface(edit)->textInterface();
  QVERIFY(iface);
  const QString shown = edit->text();
  const int length = int(shown.size());
  QCOMPARE(iface->characterCount(), length);
  for (int boundary :
       {QAccessible::CharBoundary, QAccessible::WordBoundary,
        QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary,
        QAccessible::LineBoundary, QAccessible::NoBoundary}) {
    for (int offset = -2; offset <= length + 1; ++offset) {
      for (int which = 0; which < 3; ++which) {
        int start = -9;
        int end = -9;
        const auto type = QAccessible::TextBoundaryType(boundary);
        const QString piece =
            which == 0   ? iface->textBeforeOffset(offset, type, &start, &end)
            : which == 1 ? iface->textAtOffset(offset, type, &start, &end)
                         : iface->textAfterOffset(offset, type, &start, &end);
        const QString where =
            QString("boundary %1, offset %2 of %3, query %4 gave %5 [%6, %7)")
                .arg(boundary)
                .arg(offset)
                .arg(length)
                .arg(which)
                .arg(piece)
                .arg(start)
                .arg(end);
        const bool outside = offset < -1 || offset > length;
        QVERIFY2(outside ? start == -1 && end == -1 && piece.isEmpty()
                         : 0 <= start && start <= end && end <= length &&
                               piece == shown.mid(start, end - start),
                 qPrintable(where));
        if (which == 1 && offset >= 0 && offset < length) {
          QVERIFY2(start <= offset && offset < end, qPrintable(where));
        }
      }
    }
    int start = -9;
    int end = -9;
    iface->attributes(length, &start, &end);
    QVERIFY2(start == 0 && end == length,
             "the attribute run is not the whole text");
  }
}

void TestForm1::editsTakeOnlyWritableTextFromAssistiveTechnology() {
  QLineEdit* edit = form_->Edit3;
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(edit);
  QAccessibleEditableTextInterface* editable =
      accessible->editableTextInterface();
  QVERIFY(editable);
  editable->insertText(4, QString::fromUtf8(" Ā"));
  QCOMPARE(edit->text(), QString("Lumo"));
  editable->insertText(4, "\r\n2");  // line breaks dropped, as when pasted
  QCOMPARE(edit->text(), QString("Lumo2"));
  editable->replaceText(0, 4, QString::fromUtf8("Café"));
  QCOMPARE(edit->text(), QString::fromUtf8("Café2"));
  editable->deleteText(4, 5);
  QCOMPARE(edit->text(), QString::fromUtf8("Café"));
  accessible->setText(QAccessible::Value, "Lumo");
  QCOMPARE(edit->text(), QString("Lumo"));
  // A read-only edit offers no editing at all.
  edit->setReadOnly(true);
  QVERIFY2(!accessible->editableTextInterface(),
           "a read-only edit is editable");
  accessible->setText(QAccessible::Value, "Changed");
  QCOMPARE(edit->text(), QString("Lumo"));
}

void TestForm1::colorDescriptions_data() {
  QTest::addColumn<QColor>("color");
  QTest::addColumn<QString>("description");
  QTest::newRow("black") << Rgb(0, 0, 0) << "black: red 0, green 0, blue 0";
  // Shape2's start and what its bars stand for read the same.
  QTest::newRow("pure white")
      << Rgb(255, 255, 255) << "white: red 31, green 31, blue 31";
  QTest::newRow("device white")
      << Rgb(248, 248, 248) << "white: red 31, green 31, blue 31";
  QTest::newRow("near white")
      << Rgb(248, 240, 248) << "white: red 31, green 30, blue 31";
  QTest::newRow("grey") << Rgb(128, 128, 128)
                        << "grey: red 16, green 16, blue 16";
  QTest::newRow("red") << Rgb(248, 0, 0) << "red: red 31, green 0, blue 0";
  QTest::newRow("cyan") << Rgb(0, 240, 248) << "cyan: red 0, green 30, blue 31";
  QTest::newRow("dark blue")
      << Rgb(0, 0, 80) << "dark blue: red 0, green 0, blue 10";
  QTest::newRow("brown") << Rgb(120, 64, 0) << "brown: red 15, green 8, blue 0";
  QTest::newRow("light green")
      << Rgb(160, 248, 160) << "light green: red 20, green 31, blue 20";
}

void TestForm1::colorDescriptions() {
  QFETCH(QColor, color);
  QFETCH(QString, description);
  QCOMPARE(quillon::ColorDescription(color), description);
}

void TestForm1::commandWritesTheWindow_data() {
  QTest::addColumn<int>("bootRow");
  QTest::addColumn<int>("selectionRow");
  QTest::addColumn<QString>("name3");  // typed over Edit3's text; null keeps it
  QTest::addColumn<QByteArray>("name3Bytes");
  QTest::addColumn<int>("textBlue");
  QTest::addColumn<int>("backgroundGreen");
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("tail");
  QTest::newRow("untouched")
      << 0 << 4 << QString() << QByteArray("Lumo") << 0 << 31
      << QByteArray("ze\r\n") << QByteArray("\x01\x00\xFF\xFF", 4);
  QTest::newRow("row 3, SMC Recovery")
      << 3 << 7 << QString() << QByteArray("Lumo") << 0 << 31
      << QByteArray("ch\r\n") << QByteArray("\x01\x00\xFF\xFF", 4);
  QTest::newRow("row 8, entry 1")
      << 8 << 0 << QString() << QByteArray("Lumo") << 0 << 31
      << QByteArray("ha\r\n") << QByteArray("\x01\x00\xFF\xFF", 4);
  // 0x003F = blue 31; 0xFFBF = background green 30.
  QTest::newRow("8-bit name and colors")
      << 0 << 4 << QString::fromUtf8("Café €") << QByteArray("Caf\xE9 \x80")
      << 31 << 30 << QByteArray("ze\r\n") << QByteArray("\x3F\x00\xBF\xFF", 4);
  QTest::newRow("empty name")
      << 0 << 4 << QString("") << QByteArray() << 0 << 31
      << QByteArray("ze\r\n") << QByteArray("\x01\x00\xFF\xFF", 4);
}

void TestForm1::commandWritesTheWindow() {
  QFETCH(int, bootRow);
  QFETCH(int, selectionRow);
  QFETCH(QString, name3);
  QFETCH(QByteArray, name3Bytes);
  QFETCH(int, textBlue);
  QFETCH(int, backgroundGreen);
  QFETCH(QByteArray, head);
  QFETCH(QByteArray, tail);

  TBootConfig expected = quillon::DefaultBootConfig();
  // Select rows with the mouse on the visible part of each button.
  if (bootRow != 0) ClickAt({30, 25 + 40 * bootRow + 20});
  QCOMPARE(form_->RadioGroup1->ItemIndex(), bootRow);
  expected.bootDefault = bootRow;
  if (selectionRow != 4) ClickAt({56, 65 + 40 * selectionRow + 20});
  QCOMPARE(form_->RadioGroup2->ItemIndex(), selectionRow);
  expected.selectionDefault = selectionRow;
  if (!name3.isNull()) {
    form_->Edit3->setFocus();
    QTest::keyClick(form_->Edit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form_->Edit3, Qt::Key_Delete);
    TypeText(form_->Edit3, name3);
    QCOMPARE(form_->Edit3->text(), name3);
  }
  expected.names[2] = name3Bytes.toStdString();
  form_->ScrollBar3->setValue(textBlue);
  expected.textColor.blue = textBlue;
  form_->ScrollBar5->setValue(backgroundGreen);
  expected.backgroundColor.green = backgroundGreen;

  const QString fileName = folder_->filePath("boot.ini");
  const TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(run.prompts, 1);
  QVERIFY2(run.box.has_value(), "no box after the file name");
  QCOMPARE(run.box->objectName, QString("DoneBox"));
  QCOMPARE(run.box->text, QString("Done."));
  QCOMPARE(run.box->title, QString("!"));
  QCOMPARE(run.box->icon, QMessageBox::NoIcon);
  QCOMPARE(run.box->buttons,
           QList<QMessageBox::StandardButton>{QMessageBox::Ok});
  // Heard as a success, not as an alert named "!".
  QCOMPARE(run.box->role, QAccessible::Dialog);
  QCOMPARE(run.box->name, QString("Success"));

  const QByteArray written = ReadAll(fileName);
  QCOMPARE(written, Bytes(expected));
  QVERIFY(written.startsWith(head));
  QVERIFY(written.endsWith(tail));
}

void TestForm1::realSaveDialog() {
  // The form's own prompt, typed into as a user would: the dialog opens
  // with the focus in its file name field.
  struct TSeen {
    QString name;  // the file name field as the dialog opened
    QString folder;
    QString title;
  };
  QList<TSeen> seen;
  auto answer = [&](const QString& typed) {
    return [&, typed](QFileDialog* dialog) {
      QLineEdit* name = FocusedNameField(dialog);
      seen << TSeen{name ? name->text() : QString("<no name field>"),
                    dialog->directory().absolutePath(), dialog->windowTitle()};
      if (name == nullptr || typed == "<escape>") {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      if (!typed.isEmpty()) {
        name->selectAll();
        QTest::keyClicks(name, typed);
      }
      QTest::keyClick(name, Qt::Key_Return);
    };
  };
  auto click = [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); };

  // A name without extension gets the default one.
  TCommandRun run = WorkModalWindows(click, answer(folder_->filePath("card")));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(seen.size(), 1);
  QCOMPARE(seen[0].name, QString());
  QCOMPARE(seen[0].title, QFileDialog::tr("Save As"));  // Qt's, none of ours
  QVERIFY(run.box);
  QCOMPARE(run.box->text, QString("Done."));
  const QString written = folder_->filePath("card.boot.ini");
  QCOMPARE(ReadAll(written), Bytes(quillon::DefaultBootConfig()));

  QFileDialog* dialog = form_->SaveDialog1;
  QVERIFY(dialog);
  QCOMPARE(dialog->objectName(), QString("SaveDialog1"));
  QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
  QCOMPARE(dialog->nameFilters(),
           QStringList{"Gp32 boot configuration (boot.ini)"});
  QCOMPARE(dialog->defaultSuffix(), QString("boot.ini"));
  QVERIFY2(dialog->testOption(QFileDialog::DontConfirmOverwrite),
           "asks before replacing");
  QVERIFY2(dialog->maximumSize() != dialog->minimumSize(), "not resizable");

  // The next run opens on that name, and confirming it as shown replaces
  // the file without a question: the next window is "Done.".
  form_->Edit2->setText("Second");
  run = WorkModalWindows(click, answer(QString()));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(seen.size(), 2);
  QCOMPARE(seen[1].name, QString("card.boot.ini"));
  QCOMPARE(seen[1].folder, QDir(folder_->path()).absolutePath());
  QVERIFY(run.box);
  QCOMPARE(run.box->text, QString("Done."));
  TBootConfig expected = quillon::DefaultBootConfig();
  expected.names[1] = "Second";
  QCOMPARE(ReadAll(written), Bytes(expected));

  // Escape cancels: nothing is written, nothing is shown.
  form_->Edit2->setText("Third");
  run = WorkModalWindows(click, answer("<escape>"));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(seen.size(), 3);
  QVERIFY2(!run.box, "a box after cancel");
  QCOMPARE(ReadAll(written), Bytes(expected));
}

void TestForm1::cancelWritesNothing() {
  TCommandRun run = RunCommand(*form_, QString(), Qt::Key_Space);
  QCOMPARE(run.prompts, 1);
  QVERIFY2(!run.box, "a box after cancel");
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(
      QDir(folder_->path())
          .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
      QStringList());

  // After a confirmed run, a cancelled one leaves that file alone.
  const QString fileName = folder_->filePath("boot.ini");
  run = RunCommand(*form_, fileName);
  QVERIFY(run.box);
  const QByteArray first = ReadAll(fileName);
  form_->Edit1->setText("Changed");
  run = RunCommand(*form_, QString());
  QCOMPARE(run.prompts, 1);
  QVERIFY2(!run.box, "a box after cancel");
  QCOMPARE(ReadAll(fileName), first);
  QCOMPARE(
      QDir(folder_->path())
          .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
      QStringList{"boot.ini"});
}

void TestForm1::secondRunReusesTheName() {
  const QString fileName = folder_->filePath("boot.ini");
  TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY(run.box);
  QCOMPARE(run.proposed, QString());
  form_->Edit2->setText("Second");
  run = RunCommand(*form_, fileName, Qt::Key_Return);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(run.proposed, fileName);
  QCOMPARE(form_->FileName(), fileName);
  // The next window after the dialog is "Done.", not a question.
  QVERIFY(run.box);
  QCOMPARE(run.box->text, QString("Done."));
  TBootConfig expected = quillon::DefaultBootConfig();
  expected.names[1] = "Second";
  QCOMPARE(ReadAll(fileName), Bytes(expected));
}

void TestForm1::failureShowsTheErrorBox_data() {
  QTest::addColumn<QString>("fileName");  // "@" stands for the test folder
  QTest::addColumn<QString>("text");
#ifdef _WIN32
  const int missingFolder = ERROR_PATH_NOT_FOUND;  // Windows' code for it
#else
  const int missingFolder = ENOENT;
#endif
  QTest::newRow("missing folder")
      << "@/missing/boot.ini"
      << QString::fromStdString(quillon::IoFailureText(missingFolder)) + ".";
#ifdef __linux__
  // Creating files in /sys is refused even to root.
  QTest::newRow("access denied")
      << "/sys/boot.ini" << QString::fromUtf8("Accès au fichier refusé.");
#endif
}

void TestForm1::failureShowsTheErrorBox() {
  QFETCH(QString, fileName);
  QFETCH(QString, text);
  fileName.replace("@", folder_->path());
  TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(run.box, "no error box");
  QCOMPARE(run.box->objectName, QString("ErrorBox"));
  QCOMPARE(run.box->text, text);
  QCOMPARE(run.box->title, quillon::ApplicationTitle());
  QCOMPARE(run.box->icon, QMessageBox::Critical);
  QCOMPARE(run.box->buttons,
           QList<QMessageBox::StandardButton>{QMessageBox::Ok});
  QCOMPARE(run.box->role, QAccessible::AlertMessage);
  QCOMPARE(run.box->iconName, QString("Error"));
  QVERIFY2(run.box->textAttributes.contains("language:fr;"),
           qPrintable("the French text says " + run.box->textAttributes));
  QVERIFY(!QFile::exists(fileName));

  // The window carries on: the next command can succeed.
  QVERIFY(form_->isVisible());
  const QString good = folder_->filePath("boot.ini");
  run = RunCommand(*form_, good);
  QVERIFY(run.box);
  QCOMPARE(run.box->text, QString("Done."));
  QCOMPARE(ReadAll(good), Bytes(quillon::DefaultBootConfig()));
}

void TestForm1::unwritableTextRefusesTheCommand() {
  // The edits refuse such text from the keyboard, the clipboard and drops;
  // a program can still put it there.
  form_->Edit3->setText(QString::fromUtf8("Lumo Ā"));
  const QString fileName = folder_->filePath("boot.ini");
  const TCommandRun run = RunCommand(*form_, fileName);
  QVERIFY(run.box);
  QCOMPARE(run.box->icon, QMessageBox::Critical);
  QCOMPARE(
      run.box->text,
      QString("Name of entry 3 holds a character that boot.ini cannot carry."));
  // Only the system's failure texts are French.
  QVERIFY2(run.box->textAttributes.contains("language:en"),
           qPrintable("the English text says " + run.box->textAttributes));
  QVERIFY(!QFile::exists(fileName));
}

void TestForm1::bootText_data() {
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

void TestForm1::bootText() {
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

void TestForm1::unreadableBootText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("tab") << QByteArray("a\tb");
  QTest::newRow("NUL") << QByteArray("a\0b", 3);
  QTest::newRow("DEL") << QByteArray("\x7f");
  for (const char undefined : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'}) {
    QTest::addRow("undefined 0x%02x", undefined & 0xff)
        << QByteArray(1, undefined);
  }
}

void TestForm1::unreadableBootText() {
  QFETCH(QByteArray, bytes);
  QVERIFY2(!quillon::FromBootText(bytes.toStdString()),
           "an edit would refuse this byte, so reading it must too");
}

void TestForm1::windows1252Table() {
  // The set's table, against ICU's, byte for byte.
  QStringDecoder icu("windows-1252");
  if (!icu.isValid()) QSKIP("this Qt has no converter to compare with");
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
}

void TestForm1::anyFailureOfACommandIsShown() {
  // Whatever a command throws must reach the error box, not Qt's event
  // loop, and the window must carry on.
  form_->SetFileNamePrompt(
      [](quillon::TFileNameQuestion, const QString&) -> QString {
        throw std::runtime_error("Something unforeseen");
      });
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); });
  QVERIFY(run.box);
  QCOMPARE(run.box->icon, QMessageBox::Critical);
  QCOMPARE(run.box->text, QString("Something unforeseen."));
  QVERIFY(form_->isVisible());
}

void TestForm1::openThroughTheDialog() {
  // The form's own prompt: Ctrl+O, the name typed into the real open
  // dialog as a user would.
  const QString fileName = folder_->filePath("boot.ini");
  quillon::WriteBootIni(fileName.toStdString(), EveryFieldChanged());
  QPointer<QFileDialog> shown;
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier); },
      [&](QFileDialog* dialog) {
        shown = dialog;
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
  QVERIFY2(shown, "Ctrl+O showed no dialog");
  QVERIFY2(!run.box, qPrintable("a box after opening: " + run.box->text));
  QCOMPARE(ControlValues(*form_), ControlValuesFor(EveryFieldChanged()));

  QFileDialog* dialog = form_->OpenDialog1;
  QVERIFY(dialog);
  QCOMPARE(shown.data(), dialog);
  QCOMPARE(dialog->objectName(), QString("OpenDialog1"));
  QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
  QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(dialog->nameFilters(),
           QStringList{"Gp32 boot configuration (boot.ini)"});

  // "Make boot.ini" proposes the file read, and writes back its bytes.
  const QByteArray read = ReadAll(fileName);
  QFile::remove(fileName);
  const TCommandRun save = RunCommand(*form_, fileName);
  QCOMPARE(save.proposed, fileName);
  QVERIFY(save.box);
  QCOMPARE(save.box->text, QString("Done."));
  QCOMPARE(ReadAll(fileName), read);
}

void TestForm1::openingRepaintsShape2() {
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

void TestForm1::dropOpensTheFile_data() {
  QTest::addColumn<QString>("target");  // the widget under the drop
  QTest::addColumn<QPoint>("pos");      // in the target
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("window") << "Form1" << QPoint(450, 350)
                          << Qt::KeyboardModifiers();
  QTest::newRow("swatch, which takes no drops")
      << "Shape1" << QPoint(10, 10) << Qt::KeyboardModifiers();
  // An edit takes dropped text; a file still goes to the window.
  QTest::newRow("edit") << "Edit1" << QPoint(20, 10) << Qt::KeyboardModifiers();
  // Shift makes the drag propose a move, which would have the source
  // delete the file: it is taken as a copy.
  QTest::newRow("proposed as a move")
      << "Form1" << QPoint(450, 350)
      << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestForm1::dropOpensTheFile() {
  QFETCH(QString, target);
  QFETCH(QPoint, pos);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QWidget* widget = target == "Form1" ? form_.get() : Find<QWidget>(target);
  QVERIFY(widget);
  const QString fileName = folder_->filePath("boot.ini");
  quillon::WriteBootIni(fileName.toStdString(), EveryFieldChanged());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(fileName)});
  mime.setText(fileName);  // as file managers add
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
  QVERIFY2(!run.box, qPrintable("a box after the drop: " + run.box->text));
  QCOMPARE(ControlValues(*form_), ControlValuesFor(EveryFieldChanged()));
  QCOMPARE(form_->FileName(), fileName);
  QVERIFY(QFile::exists(fileName));
}

void TestForm1::dropOfAnythingElseIsNotTaken_data() {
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

void TestForm1::dropOfAnythingElseIsNotTaken() {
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

void TestForm1::failedOpenChangesNothing_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: made by the row's name
  QTest::addColumn<QString>("text");      // "@" stands for the file's name
  const std::string good = quillon::FormatBootIni(EveryFieldChanged());
  QTest::newRow("missing file") << QByteArray() << "Fichier introuvable.";
  QTest::newRow("a folder")
      << QByteArray() << QString::fromUtf8("Accès au fichier refusé.");
  QTest::newRow("too large")
      << QByteArray()
      << "@ is not a boot.ini: the file is larger than 128 MiB, "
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
  TBootConfig control = EveryFieldChanged();
  control.paths[2] = "p\t7";
  QTest::newRow("tab in path 3")
      << QByteArray::fromStdString(quillon::FormatBootIni(control))
      << "@ cannot be opened: line 8 holds the byte 0x09, which no name or "
         "path may hold.";
}

void TestForm1::failedOpenChangesNothing() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  const QString fileName = folder_->filePath("boot.ini");
  const QString row = QTest::currentDataTag();
  if (row == "a folder") {
    QVERIFY(QDir(folder_->path()).mkdir("boot.ini"));
  } else if (row == "too large") {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(quillon::kMaxBootIniSize) + 1));  // sparse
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

void TestForm1::errorTextGetsAFullStop_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("no stop") << QString::fromUtf8("Accès au fichier refusé")
                           << QString::fromUtf8("Accès au fichier refusé.");
  QTest::newRow("code") << "Erreur E/S 5"
                        << "Erreur E/S 5.";
  QTest::newRow("has a stop") << "Already."
                              << "Already.";
}

void TestForm1::errorTextGetsAFullStop() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QString seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = box->text();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  quillon::ShowError(text, form_.get());
  QCOMPARE(seen, shown);
}

void TestForm1::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("installed") << "/usr/bin/quillon-conf"
                             << "Quillon-conf";
  QTest::newRow("upper case with extension") << "C:/Tools/QUILLON-CONF.EXE"
                                             << "Quillon-conf";
  QTest::newRow("test") << "/build/ui/Ui_Tests"
                        << "Ui_tests";
}

void TestForm1::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(quillon::ApplicationTitleFor(path), title);
}

QTEST_MAIN(TestForm1)
#include "Unit1_test.moc"
