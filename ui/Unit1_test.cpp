// Tests of the main window under the offscreen platform: the controls as
// they start, the rows and the stacking, what the keyboard and the mouse can
// do to them, and the "Make boot.ini" command (Button1Click) with the real
// message boxes, its file name given through the form's prompt; one test
// drives the real QFileDialog behind that prompt.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "ui/Unit1.h"
#include "ui/error_display.h"
#include "ui/form_test_fixture.h"
#include "ui/radio_group.h"
#include "ui/shape.h"

namespace quillon::testing {

namespace {

// The on-screen rectangle of one part of a scroll bar.
QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
  // initFrom() copies what every widget has (state, rectangle, palette); the range, position and
  // steps are filled in here because the style lays out the arrows, trough and thumb from them.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  // Styles read the direction from this state flag as well as from the orientation field. It is
  // set without a test because the bars measured here are horizontal, which scrollBarsStepByOne()
  // checks before it clicks.
  option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  // Asking the bar's own style keeps the rectangle true for whichever style is in force, the
  // jumping one included. The result is in the bar's own coordinates, as QTest::mouseClick()
  // expects.
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Fusion with the habit GTK-themed desktops give scroll bars: a left click
// in the trough jumps to the click.
class TJumpingStyle : public QProxyStyle {
 public:
  TJumpingStyle() : QProxyStyle("Fusion") {}

  int styleHint(StyleHint hint, const QStyleOption* option,
                const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // A nonzero answer makes QScrollBar move the thumb to the click instead of paging. Other hints
    // go on to Fusion.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Paints its whole area in one color.
class TFill : public QWidget {
 public:
  // The parent owns the fill and also decides its stacking: as a child of a button it is covered
  // by whatever covers that button.
  TFill(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // The painter is a temporary, so painting ends with this statement, before the event handler
    // returns.
    QPainter(this).fillRect(rect(), color_);
  }

 private:
  QColor color_;
};

// Sends one press and release for each UTF-16 unit. The key code is unknown and the character
// travels as the event's text, so letters without a key of their own, such as the euro sign, reach
// the widget as well. A character outside the basic plane would arrive as two halves.
void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                        Qt::NoModifier);
  }
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot named with the
// suffix _data first to fill the table its test then runs through row by row. The tests count on a
// form_ at its defaults and an empty folder_ when they begin: defaults() compares the untouched
// window, and cancelWritesNothing() expects an empty directory listing.
class TestForm1 : public TFormTest {
  Q_OBJECT

 private slots:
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

  void commandWritesTheWindow_data();
  void commandWritesTheWindow();
  void realSaveDialog();
  void completerPopupGoesWithTheDialog();
  void cancelWritesNothing();
  void secondRunReusesTheName();
  void failureShowsTheErrorBox_data();
  void failureShowsTheErrorBox();
  void unwritableTextRefusesTheCommand();
  void anyFailureOfACommandIsShown();
};

// Checks the window twice where it can: on Windows by the style bits of the native handle, and on
// each platform by Qt's own flags. The font checks then work out which family this machine should
// give and compare the form and three other widget classes with it.
void TestForm1::window() {
  QCOMPARE(form_->objectName(), QString("Form1"));
  QCOMPARE(form_->windowTitle(), QString("Quillon conf"));
  // A normal window, in the task bar and Alt+Tab.
  QCOMPARE(form_->windowType(), Qt::Window);
#ifdef Q_OS_WIN
  // The native look: a static Qt has only the styles linked into the program.
  QCOMPARE(QApplication::style()->name(), QString("windowsvista"));
  // What Windows itself reads: a tool window gets no task bar button and no
  // Alt+Tab entry; a fixed size has no sizing frame and no maximize box.
  const auto hwnd = reinterpret_cast<HWND>(form_->winId());
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  QVERIFY2(!(exStyle & WS_EX_TOOLWINDOW),
           "a tool window: no task bar button, no Alt+Tab entry");
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // WS_CAPTION is made of two bits, so a plain nonzero test would accept a window that has just
  // one of them; the comparison asks for both.
  QVERIFY2((style & WS_CAPTION) == WS_CAPTION, "no title bar");
  QVERIFY2(style & WS_SYSMENU, "no close button");
  QVERIFY2(style & WS_MINIMIZEBOX, "no minimize button");
  // The mask holds two independent bits, and either of them alone makes the check fail.
  QVERIFY2(!(style & (WS_MAXIMIZEBOX | WS_THICKFRAME)),
           "a window of fixed size can be maximized or resized");
#endif
  const Qt::WindowFlags flags = form_->windowFlags();
  QVERIFY2(flags & Qt::WindowCloseButtonHint, "no close button");
  QVERIFY2(flags & Qt::WindowMinimizeButtonHint, "no minimize button");
  QVERIFY2(!(flags &
             (Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)),
           "a maximize or help button on a window of fixed size");
  // Equal minimum, maximum and current sizes are what keeps the window from being resized. The
  // positions expected in controls_data() and the clicks given in window coordinates rest on this
  // layout.
  QCOMPARE(form_->size(), QSize(580, 446));
  QCOMPARE(form_->minimumSize(), QSize(580, 446));
  QCOMPARE(form_->maximumSize(), QSize(580, 446));
  QCOMPARE(form_->pos(), QPoint(194, 115));
  QCOMPARE(form_->palette().color(QPalette::Window),
           form_->palette().color(QPalette::Button));

  // "MS Sans Serif", else the first of its stand-ins that this machine
  // has installed, by name and without substitutes (which would make Qt
  // load every family); the boxes, the hint and the menus take the same
  // family.
  const QStringList families{"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                             "Liberation Sans", "DejaVu Sans"};
  const QStringList installed = QFontDatabase::families();
  // Walks the preferred families in order and stops at the first that is installed. The bracket
  // belongs to the prefix: "Arial [X]" counts as Arial, while "Arial Black" does not.
  const auto there = std::find_if(
      families.begin(), families.end(), [&](const QString& family) {
        return std::any_of(
            installed.begin(), installed.end(), [&](const QString& name) {
              // "Family [Foundry]" where several foundries make it.
              return name.compare(family, Qt::CaseInsensitive) == 0 ||
                     name.startsWith(family + " [", Qt::CaseInsensitive);
            });
      });
  const QFont font = form_->font();
  // With none of the families installed the form still asks for the first one. This compares the
  // family requested; what is really drawn is looked at below through QFontInfo.
  QCOMPARE(font.family(), there == families.end() ? families[0] : *there);
  QCOMPARE(font.pointSize(), 8);
  QVERIFY2(QFont::substitutes(families[0]).isEmpty(),
           qPrintable("substitutes installed: " +
                      QFont::substitutes(families[0]).join(", ")));
  // QApplication::font() takes a class name and returns the font set for that class, so this reads
  // the setting without opening a box, a hint or a menu.
  for (const char* kind : {"QMessageBox", "QTipLabel", "QMenu"}) {
    QVERIFY2(QApplication::font(kind).family() == font.family(),
             qPrintable(QString("%1 in %2, the window in %3")
                            .arg(kind, QApplication::font(kind).family(),
                                 font.family())));
  }
  // QFont holds the request and QFontInfo the font that was matched to it. The two can differ, so
  // the family on screen gets its own check.
  const QFontInfo shown(font);
  QVERIFY2(families.contains(shown.family()),
           qPrintable("font shown as " + shown.family()));
  qInfo("font shown: %s, %d px at %d dpi", qPrintable(shown.family()),
        shown.pixelSize(), form_->logicalDpiY());
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, which rounds to 11. At other
  // resolutions the figure differs, so it is not compared there.
  if (form_->logicalDpiY() == 96) QCOMPARE(shown.pixelSize(), 11);
}

// Closing the form must end QApplication::exec() by itself, with the exit code 0 of a normal quit.
void TestForm1::closingEndsTheEventLoop() {
  QVERIFY(form_->testAttribute(Qt::WA_QuitOnClose));
  // A timer of 0 ms fires once the event loop is running. Closing the form directly would come
  // before exec(), which would then have nothing left to end it but the watchdog.
  QTimer::singleShot(0, form_.get(), &QWidget::close);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout,
                   [] { QCoreApplication::exit(1); });
  // If closing does not end the loop, the watchdog ends it after 5 seconds with code 1, so the
  // comparison below fails instead of the test hanging.
  watchdog.start(5000);
  QCOMPARE(QApplication::exec(), 0);
}

void TestForm1::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  // The name serves both as the row's label and as the object name that controls() looks up.
  auto row = [](const char* name, QRect geometry, const char* text) {
    QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(text);
  };
  row("RadioGroup1", {8, 8, 329, 385}, "Boot default");
  // RadioGroup2 lies inside RadioGroup1's rectangle and shares its right and bottom edges: 8 + 329
  // = 40 + 297 = 337 and 8 + 385 = 48 + 345 = 393. The tests on covered parts depend on this
  // overlap.
  row("RadioGroup2", {40, 48, 297, 345}, "Selection default");
  row("Edit1", {72, 72, 121, 21}, "Fennick 1.5b");
  row("Edit2", {72, 112, 121, 21}, "Tethra");
  row("Edit3", {72, 152, 121, 21}, "Lumo");
  row("Edit4", {72, 192, 121, 21}, "Orvalis");
  row("Edit5", {200, 72, 121, 21}, "gp:\\gpmm\\fennick.fxe");
  row("Edit6", {200, 112, 121, 21}, "gp:\\gpmm\\tethra.fxe");
  row("Edit7", {200, 152, 121, 21}, "gp:\\gpmm\\lumo.fxe");
  row("Edit8", {200, 192, 121, 21}, "gp:\\gpmm\\orvalis.fxe");
  // For scroll bars and shapes the text column is a filler: controls() compares text for group
  // boxes, edits and push buttons.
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
  // geometry() is relative to the parent, so the rectangle below is in window coordinates just
  // when the parent is the form. This also fixes RadioGroup2 as a sibling of RadioGroup1, although
  // it is drawn inside it.
  QCOMPARE(widget->parentWidget(), form_.get());
  QCOMPARE(widget->geometry(), geometry);
  // One table serves several widget classes; the casts that do not match give null and skip their
  // comparison.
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

// The position of a label is fixed but its size depends on the font the machine has. So the size
// is held against a lower bound, the space the text needs in the label's own font, rather than
// against a fixed number.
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
  // A label that took the focus would add a stop to the Tab chain checked in tabOrder().
  QVERIFY2(label->focusPolicy() == Qt::NoFocus, "a label takes focus");
}

// Row i of RadioGroup1 starts at y = 25 + 40 * i and row i of RadioGroup2 at 65 + 40 * i, so row i
// of the inner group lies level with row i + 1 of the outer one. For example, row 6 of RadioGroup2
// and row 7 of RadioGroup1 both start at 305.
void TestForm1::rows_data() {
  QTest::addColumn<QString>("group");
  QTest::addColumn<int>("index");
  QTest::addColumn<QRect>("clientGeometry");
  QTest::addColumn<QString>("caption");
  // Indexed by RadioGroup2's row. The four empty captions belong to the rows that the edits lie
  // over: Edit1 at y = 72 falls in row 0 (65 to 104), and Edit4 at y = 192 in row 3 (185 to 224).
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
  // The count comes before Button(index), so a group with too few rows fails here and is not asked
  // for a button it does not have.
  QCOMPARE(radioGroup->Count(), group == "RadioGroup1" ? 9 : 8);
  QRadioButton* button = radioGroup->Button(index);
  QCOMPARE(button->objectName(), group + "Button" + QString::number(index));
  // mapTo() adds up the offsets of the parents between the button and the form, so the expected
  // rectangle holds however the group nests its buttons.
  const QRect shown(button->mapTo(form_.get(), QPoint(0, 0)), button->size());
  QCOMPARE(shown, clientGeometry);
  QCOMPARE(button->text(), caption);
}

// The state that the other tests start from. Several of them write it out again as their first row
// or as the start of an expected configuration, so a changed default has to be changed there too.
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
  // The bars stand at 31, which would give 31 * 8 = 248, yet the swatch starts at full white. It
  // takes its color from the bars once one of them moves; swatches() tests both cases.
  QCOMPARE(form_->Shape2->BrushColor(), Rgb(255, 255, 255));
  QCOMPARE(form_->StaticText1->text(), QString("Boot selector"));
  QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  // Compares the configuration gathered from the controls as a whole, so a field that the checks
  // above do not name is covered as well.
  QVERIFY2(form_->CollectBootConfig() == quillon::DefaultBootConfig(),
           "the window does not start on the defaults");
}

void TestForm1::coveredPartsTakeNoClicks() {
  // Row 3 of RadioGroup1 lies under RadioGroup2 except for its left strip.
  // Rows 5..8 of RadioGroup1 lie under RadioGroup2's captioned buttons
  // except for their left strip: a click there goes to RadioGroup2.
  ClickAt({200, 325});  // row 7, right of "Kelpie 0.99"
  // The click at y = 325 lies in row 7 of RadioGroup1 (305 to 344) and in row 6 of RadioGroup2,
  // which is on top. The upper group must change and the lower one stay at 0.
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 0);
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 6);
  // This is y = 165 in row 3 (145 to 184). At x = 30 the point is right of RadioGroup1's buttons'
  // left edge at 16 and left of RadioGroup2, which begins at 40.
  ClickAt({30, 25 + 3 * 40 + 20});  // row 3, in the visible strip
  QCOMPARE(form_->RadioGroup1->ItemIndex(), 3);
  // An edit covers RadioGroup2's uncaptioned button of its row.
  ClickAt({150, 82});
  // The click at (150, 82) is inside Edit1 and over row 0 of RadioGroup2. The selection stays at 6
  // and the edit takes the focus.
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 6);
  QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  // Edit1 ends before x = 193 and Edit5 begins at 200, so at 196 the button of row 0 is exposed
  // and takes the click.
  ClickAt({196, 82});  // the strip between Edit1 and Edit5
  QCOMPARE(form_->RadioGroup2->ItemIndex(), 0);
}

void TestForm1::coveredPartsStayHidden() {
  // Paint the buttons underneath all over, RadioGroup1's red and
  // RadioGroup2's blue; where something covers them that color may not show.
  for (quillon::TRadioGroup* group : {form_->RadioGroup1, form_->RadioGroup2}) {
    for (int i = 0; i < group->Count(); ++i) {
      QRadioButton* button = group->Button(i);
      // The button owns the fill, so nothing needs deleting here. The fill covers the button's
      // whole rectangle, including places where the button itself would paint nothing.
      auto* paint =
          new TFill(group == form_->RadioGroup1 ? Qt::red : Qt::blue, button);
      paint->setGeometry(button->rect());
      paint->show();
    }
  }
  // grab() renders the form with its children into a pixmap, so the picture does not depend on
  // other windows lying over it.
  const QImage shot = form_->grab().toImage();
  // Tinted counts too: a translucent cover would let the color through.
  auto isRed = [&](QPoint p) {
    // The image is in device pixels and the points are in window coordinates; at a ratio of 2 the
    // point (36, 305) is read at (72, 610).
    const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
    // White, gray and black give a difference near 0 and pure red gives 255. Red at a quarter of
    // its strength over gray still gives about 64, so a faint tint is caught too.
    return c.red() - c.green() > 60;
  };
  auto isBlue = [&](QPoint p) {
    const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
    return c.blue() - c.green() > 60;
  };
  // These two checks look at places where the color must show. Without them the negative checks
  // below would pass even if no fill had been painted.
  QVERIFY2(isRed({36, 305}), "fixture broken: RadioGroup1's strip is not red");
  QVERIFY2(isBlue({196, 85}),
           "fixture broken: RadioGroup2's strip is not blue");
  QVERIFY2(!isRed({200, 300}), "RadioGroup1 shows through RadioGroup2");
  // x = 44 lies between the group's left edge at 40 and its buttons at 48, so what must hide the
  // red here is the group box itself and not one of its buttons.
  QVERIFY2(!isRed({44, 200}), "RadioGroup1 shows through RadioGroup2's frame");
  // y = 40 is above RadioGroup2, which starts at 48, so here the label alone covers row 0 of
  // RadioGroup1.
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

// Runs the same keys and clicks on both groups. The start column has to match the selection in
// defaults(), because the test does not set it.
void TestForm1::radioGroupsKeepOneSelection() {
  QFETCH(QString, group);
  QFETCH(int, start);
  auto* radioGroup = Find<quillon::TRadioGroup>(group);
  QVERIFY(radioGroup);
  auto checkedCount = [&] {
    int count = 0;
    // isChecked() adds 0 or 1, which counts the checked buttons themselves instead of trusting
    // ItemIndex() to report more than one.
    for (int i = 0; i < radioGroup->Count(); ++i)
      count += radioGroup->Button(i)->isChecked();
    return count;
  };
  QRadioButton* selected = radioGroup->Button(start);
  // Clicking or pressing Space on the selected button does not clear it.
  QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(6, 20));
  // The click at (6, 20) hits the left end of the button at half its height of 40, in the strip
  // that nothing covers: for RadioGroup1 that is x = 16 + 6 = 22.
  QCOMPARE(radioGroup->ItemIndex(), start);
  selected->setFocus();
  QTest::keyClick(selected, Qt::Key_Space);
  QCOMPARE(radioGroup->ItemIndex(), start);
  // Arrow keys move the one selection; at the ends they stop.
  QTest::keyClick(selected, Qt::Key_Down);
  QCOMPARE(radioGroup->ItemIndex(), start + 1);
  QCOMPARE(checkedCount(), 1);
  // Twelve presses are more than either group needs: the longest way is 8 steps, from row 8 up to
  // row 0. The surplus presses show that the selection stops at the end and does not wrap. Each
  // key goes to the widget with the focus, since the focus moves along with the selection.
  for (int i = 0; i < 12; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(radioGroup->ItemIndex(), radioGroup->Count() - 1);
  for (int i = 0; i < 12; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QCOMPARE(radioGroup->ItemIndex(), 0);
  QCOMPARE(checkedCount(), 1);
  QCOMPARE(QApplication::focusWidget(), radioGroup->Button(0));
}

// The list begins and ends with Edit1, so walking it also proves that the chain closes. Each radio
// group contributes one stop, its selected button.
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
  // Expects the focus on stops[0] at the start and presses the key once for each further stop. A
  // failed check returns from the lambda and marks the test as failed, but does not by itself
  // leave tabOrder().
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
  // The reversed list again starts and ends with Edit1, where the forward walk left the focus, so
  // the second walk needs no setup.
  QList<QWidget*> reversed(expected.rbegin(), expected.rend());
  walk(Qt::Key_Backtab, reversed);
  // A group's one stop follows its selection.
  form_->RadioGroup1->SetItemIndex(3);
  // Edit8 is the stop just before RadioGroup1, so one Tab enters the group. It must land on row 3,
  // selected a moment ago, and not on row 0.
  form_->Edit8->setFocus();
  QTest::keyClick(form_->Edit8, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->RadioGroup1->Button(3));
}

void TestForm1::scrollBarsStepByOne_data() {
  QTest::addColumn<int>("bar");
  // The bars' style put over one whose trough click jumps.
  QTest::addColumn<bool>("jumpingBase");
  for (int bar = 1; bar <= 6; ++bar)
    QTest::addRow("ScrollBar%d", bar) << bar << false;
  // ScrollBar4 stands for the others here; the row repeats the whole sequence with the base style
  // exchanged.
  QTest::newRow("ScrollBar4, over a style whose click jumps") << 4 << true;
}

// Takes one bar through keys, arrow clicks, trough clicks and a drag, and after each step compares
// both the value and the matching color channel of the swatch. Each step starts from the value the
// previous one left, so their order matters.
void TestForm1::scrollBarsStepByOne() {
  QFETCH(int, bar);
  QFETCH(bool, jumpingBase);
  auto* scrollBar = Find<QScrollBar>(QString("ScrollBar%1").arg(bar));
  QVERIFY(scrollBar);
  if (jumpingBase) {
    auto* style = qobject_cast<QProxyStyle*>(scrollBar->style());
    // Exchanging the base works only if the bar has a proxy style of its own. The check stops the
    // test here instead of calling through a null pointer.
    QVERIFY2(style != nullptr, "the bar's style is no proxy");
    style->setBaseStyle(new TJumpingStyle);  // the style owns it
  }
  quillon::TShape* swatch = bar <= 3 ? form_->Shape1 : form_->Shape2;
  auto swatchChannel = [&] {
    const QColor c = swatch->BrushColor();
    // Bars 1 to 3 and 4 to 6 both run red, green, blue. Bar 5 gives (5 - 1) % 3 = 1, the green
    // channel of Shape2.
    const int channel = (bar - 1) % 3;
    return channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue();
  };
  auto expectValue = [&](int value, const char* how) {
    QVERIFY2(scrollBar->value() == value,
             qPrintable(QString("after %1: %2, expected %3")
                            .arg(how)
                            .arg(scrollBar->value())
                            .arg(value)));
    // A bar's 32 positions are spread over the color range in steps of 8, so position 3 shows as
    // 24 and position 31 as 248.
    QVERIFY2(swatchChannel() == value * 8,
             qPrintable(QString("swatch did not follow %1").arg(how)));
  };
  // The rectangle is computed anew for each click, because the two trough parts change size as the
  // thumb moves.
  auto clickOn = [&](QStyle::SubControl part) {
    QTest::mouseClick(scrollBar, Qt::LeftButton, {},
                      ScrollBarPart(scrollBar, part).center());
  };
  QCOMPARE(scrollBar->minimum(), 0);
  QCOMPARE(scrollBar->maximum(), 31);
  QCOMPARE(scrollBar->orientation(), Qt::Horizontal);

  scrollBar->setFocus();
  QTest::keyClick(scrollBar, Qt::Key_Home);
  // Bars 1 to 3 already stand at 0, so Home moves nothing and the black swatch fits as it is. Bars
  // 4 to 6 come down from 31.
  expectValue(0, "Home");
  QTest::keyClick(scrollBar, Qt::Key_Left);
  expectValue(0, "Left at 0");
  QTest::keyClick(scrollBar, Qt::Key_Right);
  expectValue(1, "Right");
  QTest::keyClick(scrollBar, Qt::Key_PageDown);
  // A page is as small as a line here: PageDown goes from 1 to 2.
  expectValue(2, "PageDown");

  clickOn(QStyle::SC_ScrollBarAddLine);
  expectValue(3, "a click on the right arrow");
  clickOn(QStyle::SC_ScrollBarAddPage);
  // A click that jumped would leave the value near the middle of the trough instead of at 4. This
  // is the step the jumping base style is there to test.
  expectValue(4, "a click in the trough");
  clickOn(QStyle::SC_ScrollBarSubPage);
  expectValue(3, "a click in the trough on the left");

  // Drag the thumb beyond the right end, though not so far that the
  // Windows styles snap it back (as Windows does past a set distance).
  const QPoint thumb =
      ScrollBarPart(scrollBar, QStyle::SC_ScrollBarSlider).center();
  // 20 pixels past the right edge, at the height of the thumb so that the pointer does not stray
  // sideways from the bar.
  const QPoint beyond(scrollBar->width() + 20, thumb.y());
  QTest::mousePress(scrollBar, Qt::LeftButton, {}, thumb);
  // The event is built by hand to state that the left button is still held down. The button that
  // caused the event is NoButton, as for any move, while the held buttons must include the left
  // one for the bar to treat it as a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(beyond),
                   scrollBar->mapToGlobal(QPointF(beyond)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(scrollBar, &move);
  // Checked before the release: value and swatch must follow while the thumb is being dragged, not
  // just once it is let go.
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
  // Taken while Edit1 has the focus, so this is the bar at rest, and both later pictures are held
  // against it.
  const QImage before = bar->grab().toImage();
  form_->Button1->setFocus();
  // Button1 is the stop before ScrollBar1. Going there by Tab gives the bar the focus as a
  // keyboard user would, which a plain setFocus() does not.
  QTest::keyClick(form_->Button1, Qt::Key_Tab);
  QVERIFY(bar->hasFocus());
  QVERIFY2(bar->grab().toImage() != before, "the focused bar looks the same");
  QTest::keyClick(bar, Qt::Key_Tab);
  // The next Tab moves on, and the picture must be exactly the first one again, with no trace of
  // the focus mark left.
  QCOMPARE(bar->grab().toImage(), before);
}

void TestForm1::swatches_data() {
  QTest::addColumn<QList<int>>("bars");  // positions of ScrollBar1..6, in turn
  QTest::addColumn<QColor>("shape1");
  QTest::addColumn<QColor>("shape2");
  // Setting a bar to the value it already has emits no change, so the swatches keep their starting
  // colors, white being 255 and not 248.
  QTest::newRow("untouched")
      << QList<int>{0, 0, 0, 31, 31, 31} << Rgb(0, 0, 0) << Rgb(255, 255, 255);
  // One moved bar recomputes all three channels: green becomes 30 * 8 = 240, while red and blue
  // fall from 255 to 31 * 8 = 248.
  QTest::newRow("ScrollBar5 to 30")
      << QList<int>{0, 0, 0, 31, 30, 31} << Rgb(0, 0, 0) << Rgb(248, 240, 248);
  QTest::newRow("text 1, 2, 3") << QList<int>{1, 2, 3, 31, 31, 31}
                                << Rgb(8, 16, 24) << Rgb(255, 255, 255);
  QTest::newRow("text blue only") << QList<int>{0, 0, 31, 31, 31, 31}
                                  << Rgb(0, 0, 248) << Rgb(255, 255, 255);
  QTest::newRow("background red 0")
      << QList<int>{0, 0, 0, 0, 31, 31} << Rgb(0, 0, 0) << Rgb(0, 248, 248);
  // The seventh and eighth entries move ScrollBar6 to 30 and back to 31. The bars end where they
  // began but the swatch ends at 248, since the initial white does not come from the bars.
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
  // Compares the color each shape holds; the pictures below then compare what it paints, so a
  // shape that stored a color without repainting would be noticed.
  QCOMPARE(form_->Shape1->BrushColor(), shape1);
  QCOMPARE(form_->Shape2->BrushColor(), shape2);
  // What is on screen, inside the outline.
  const QImage one = form_->Shape1->grab().toImage();
  const QImage two = form_->Shape2->grab().toImage();
  QCOMPARE(one.pixelColor(one.rect().center()), shape1);
  QCOMPARE(two.pixelColor(two.rect().center()), shape2);
  // The corner pixel belongs to the outline, which stays black whatever the fill is.
  QCOMPARE(one.pixelColor(0, 0), QColor(Qt::black));
}

void TestForm1::editsKeepWritableText_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  // editsKeepWritableText() puts this text in the edit before each row. A refused input must leave
  // it whole, and an accepted one is added after it.
  const QString kept = "kept";
  // CR LF counts as one break and becomes one space, and the break at the very end is dropped
  // rather than turned into a trailing space.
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
  // Typed letters arrive one by one, so just the middle one is refused. The same text pasted in
  // the next row is a single insertion and is refused as a whole.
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
  // A tab between two cells becomes one space, as a line break does.
  QTest::newRow("paste a tab") << "paste"
                               << "a\tb"
                               << "kepta b";
  QTest::newRow("paste DEL") << "paste" << QString("a\x7f") << kept;
  // U+0081 would be byte 0x81, which the set leaves undefined.
  QTest::newRow("paste a C1 control")
      << "paste" << QString(QChar(0x81)) << kept;
  // 32767 is the length a QLineEdit allows by default. The row shows that the form raises it, and
  // that a long paste is not cut.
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
  // Puts the cursor after the text without selecting it; with a selection the input would replace
  // "kept".
  edit->end(false);
  if (how == "paste") {
    QGuiApplication::clipboard()->setText(input);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  } else if (how == "type") {
    TypeText(edit, input);
    QTest::keyClick(edit, Qt::Key_Return);  // never a line break
  } else {
    // The mime data lives on the stack and the drag events hold a pointer to it, so it has to
    // outlast all three of them.
    QMimeData data;
    data.setText(input);
    const QPoint at = edit->rect().center();
    // The events go in the order of a real drag: enter, move, drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &move);
    // Two pixels from the right edge is beyond the end of the short text, so the drop is inserted
    // after "kept" and not in the middle of it.
    QDropEvent drop(QPointF(edit->width() - 2, at.y()), Qt::CopyAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
  }
  QCOMPARE(edit->text(), expected);
  QVERIFY(!edit->text().contains(u'\n') && !edit->text().contains(u'\r'));
}

void TestForm1::commandWritesTheWindow_data() {
  QTest::addColumn<int>("bootRow");
  QTest::addColumn<int>("selectionRow");
  QTest::addColumn<QString>("name3");  // typed over Edit3's text; null keeps it
  // The expected bytes are spelled out instead of being converted from name3, so the test does not
  // lean on the conversion it is checking.
  QTest::addColumn<QByteArray>("name3Bytes");
  QTest::addColumn<int>("textBlue");
  QTest::addColumn<int>("backgroundGreen");
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("tail");
  // The length 4 is given because the bytes contain a zero, at which a QByteArray made from a bare
  // C string would end. Each color is a 16-bit number with its low byte first: the tail reads
  // 0x0001, then 0xFFFF.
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
  // QString("") is empty but not null, so the test does clear Edit3. A null string would leave the
  // text "Lumo" in place.
  QTest::newRow("empty name")
      << 0 << 4 << QString("") << QByteArray() << 0 << 31
      << QByteArray("ze\r\n") << QByteArray("\x01\x00\xFF\xFF", 4);
}

// Changes the window one control at a time and makes the same change in the expected
// configuration. The file is compared with the bytes of that configuration and, apart from it,
// with a literal start and end, so an error shared by both sides can still show.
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
  // x = 56 is right of the buttons' left edge at 48 and left of the edits at 72, so the point is
  // free in each row. Row 0 gives y = 65 + 20 = 85.
  if (selectionRow != 4) ClickAt({56, 65 + 40 * selectionRow + 20});
  QCOMPARE(form_->RadioGroup2->ItemIndex(), selectionRow);
  expected.selectionDefault = selectionRow;
  if (!name3.isNull()) {
    form_->Edit3->setFocus();
    // The old text is selected and deleted first, so that a row with an empty name really leaves
    // the edit empty.
    QTest::keyClick(form_->Edit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form_->Edit3, Qt::Key_Delete);
    TypeText(form_->Edit3, name3);
    QCOMPARE(form_->Edit3->text(), name3);
  }
  // The names count from 0 and the edits from 1, so Edit3 is names[2].
  expected.names[2] = name3Bytes.toStdString();
  form_->ScrollBar3->setValue(textBlue);
  expected.textColor.blue = textBlue;
  form_->ScrollBar5->setValue(backgroundGreen);
  expected.backgroundColor.green = backgroundGreen;

  const QString fileName = folder_->filePath("boot.ini");
  const TCommandRun run = RunCommand(*form_, fileName);
  // Windows that were not expected come first: their names explain a failure better than the box
  // checks that would fail after them.
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(run.prompts, 1);
  // The box is optional, and the lines below read it directly, so the test has to stop here if
  // none came.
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
    // A QPointer turns null when its dialog is deleted. That lets the checks after a run tell
    // whether the dialog is gone without touching it.
    QPointer<QFileDialog> dialog;
  };
  QList<TSeen> seen;
  // Builds the handler for one dialog. An empty text confirms the name as proposed, "<escape>"
  // cancels, and anything else replaces the field's content first. The text is captured by value
  // because the handler runs after this lambda has returned.
  auto answer = [&](const QString& typed) {
    return [&, typed](QFileDialog* dialog) {
      QLineEdit* name = FocusedNameField(dialog);
      // Recorded before the checks below, so the number of dialogs seen is right even when one of
      // them fails.
      seen << TSeen{name ? name->text() : QString("<no name field>"),
                    dialog->directory().absolutePath(), dialog->windowTitle(),
                    dialog};
      // The form's dialog while it is open; gone once answered.
      QCOMPARE(form_->SaveDialog1, dialog);
      QCOMPARE(dialog->objectName(), QString("SaveDialog1"));
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
      QCOMPARE(dialog->nameFilters(),
               QStringList{"Gp32 boot configuration (boot.ini)"});
      // The program adds ".ini" itself (below), never the dialog.
      QCOMPARE(dialog->defaultSuffix(), QString());
      QVERIFY2(dialog->testOption(QFileDialog::DontConfirmOverwrite),
               "asks before replacing");
      QVERIFY2(dialog->maximumSize() != dialog->minimumSize(), "not resizable");
      // Escape also serves when there is no name field: the dialog is modal, and unless it is
      // closed the command would never return.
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

  // A name without extension gets ".ini".
  TCommandRun run = WorkModalWindows(click, answer(folder_->filePath("card")));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(seen.size(), 1);
  // Nothing has been saved yet, so the first dialog proposes no name.
  QCOMPARE(seen[0].name, QString());
  QCOMPARE(seen[0].title, QFileDialog::tr("Save As"));  // the platform's words
  QVERIFY(run.box);
  QCOMPARE(run.box->text, QString("Done."));
  const QString written = folder_->filePath("card.ini");
  QCOMPARE(ReadAll(written), Bytes(quillon::DefaultBootConfig()));

  // A hidden dialog would go on sending screen readers its folder's
  // changes: only the name is kept.
  QVERIFY2(seen[0].dialog.isNull(), "the dialog outlived its command");
  QVERIFY(!form_->SaveDialog1);

  // The next run opens on that name, and confirming it as shown replaces
  // the file without a question: the next window is "Done.".
  form_->Edit2->setText("Second");
  run = WorkModalWindows(click, answer(QString()));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QCOMPARE(seen.size(), 2);
  QCOMPARE(seen[1].name, QString("card.ini"));
  // Both sides go through absolutePath(), so a different spelling of the same folder path does not
  // count as a difference.
  QCOMPARE(seen[1].folder, QDir(folder_->path()).absolutePath());
  QVERIFY2(seen[1].dialog.isNull(), "the dialog outlived its command");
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
  // Edit2 already says "Third", so a write despite the cancel would show up here against the
  // "Second" of the last confirmed run.
  QCOMPARE(ReadAll(written), Bytes(expected));

  // A name with an extension is kept as typed.
  run = WorkModalWindows(click, answer(folder_->filePath("card.cfg")));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY(run.box);
  // The cancelled run kept the window's text, so this run writes "Third" although nothing has been
  // typed since.
  expected.names[1] = "Third";
  QCOMPARE(ReadAll(folder_->filePath("card.cfg")), Bytes(expected));
  QVERIFY2(!QFile::exists(folder_->filePath("card.cfg.ini")),
           "an extension added to a typed one");

  // So is one in capitals, the name older tools gave the file on cards.
  run = WorkModalWindows(click, answer(folder_->filePath("BOOT.INI")));
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY(run.box);
  QCOMPARE(ReadAll(folder_->filePath("BOOT.INI")), Bytes(expected));
  QVERIFY2(!QFile::exists(folder_->filePath("BOOT.INI.ini")),
           "an extension added to a typed one in capitals");
}

void TestForm1::completerPopupGoesWithTheDialog() {
  // Typing the start of a name in the card's folder pops up Qt's
  // completer; Return then confirms the name with the popup still open,
  // and a popup left over the window would swallow the next click.
  const QString written = folder_->filePath("card.ini");
  const TCommandRun first = RunCommand(*form_, written);
  // value_or() stands in for a separate check: with no box the text is empty and the comparison
  // fails without an empty optional being read.
  QCOMPARE(first.box.value_or(TBoxSeen()).text, QString("Done."));
  // Takes away the prompt that answered the first run, so that the next click opens the form's
  // real dialog.
  form_->SetFileNamePrompt(nullptr);
  bool popupSeen = false;
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); },
      [&](QFileDialog* dialog) {
        QLineEdit* name = FocusedNameField(dialog);
        QVERIFY2(name, "no name field with the focus");
        name->clear();
        // "car" begins the name "card.ini". The first run had to write that file, since the
        // completer offers what exists in the folder.
        QTest::keyClicks(name, "car");
        QCompleter* completer = name->completer();
        QVERIFY2(completer, "the name field has no completer");
        popupSeen =
            QTest::qWaitFor([&] { return completer->popup()->isVisible(); });
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        // Return in the popup may confirm the dialog or merely take the suggestion. In the second
        // case another Return is needed to close the dialog.
        if (dialog->isVisible()) QTest::keyClick(name, Qt::Key_Return);
      });
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  QVERIFY2(popupSeen, "the completer never popped up");
  // Looks through the application's top-level windows, because a popup is a window of its own and
  // not found among the form's children.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QVERIFY2(!(window->isVisible() && window->windowType() == Qt::Popup),
             qPrintable(QString("a popup is left open: ") +
                        window->metaObject()->className()));
  }
}

void TestForm1::cancelWritesNothing() {
  // A null file name is the prompt's answer for a cancelled dialog.
  TCommandRun run = RunCommand(*form_, QString(), Qt::Key_Space);
  QCOMPARE(run.prompts, 1);
  QVERIFY2(!run.box, "a box after cancel");
  QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(", ")));
  // Hidden entries are listed too, so a temporary file left behind would be found as well as a
  // finished one.
  QCOMPARE(
      QDir(folder_->path())
          .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
      QStringList());

  // After a confirmed run, a cancelled one leaves that file alone.
  const QString fileName = folder_->filePath("boot.ini");
  run = RunCommand(*form_, fileName);
  QVERIFY(run.box);
  const QByteArray first = ReadAll(fileName);
  // Makes the window differ from the file, so that an unwanted write changes its bytes and cannot
  // pass unnoticed.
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
  // The proposal is the whole path that was confirmed before, not just the file's last name.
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
  // Whether the next command proposes the name that failed: it does unless
  // its folder is gone, where confirming it would fail again.
  QTest::addColumn<bool>("proposedAgain");
#ifdef _WIN32
  // The two systems report a missing folder under different codes, and the expected text is looked
  // up from the code. The row thus follows the system's wording.
  const int missingFolder = ERROR_PATH_NOT_FOUND;  // Windows' code for it
#else
  const int missingFolder = ENOENT;
#endif
  QTest::newRow("missing folder")
      << "@/missing/boot.ini"
      << QString::fromStdString(quillon::IoFailureText(missingFolder)) + "."
      << false;
#ifdef __linux__
  // Creating files in /sys is refused even to root.
  QTest::newRow("access denied")
      << "/sys/boot.ini" << QString::fromUtf8("Accès au fichier refusé.")
      << true;
#endif
}

void TestForm1::failureShowsTheErrorBox() {
  QFETCH(QString, fileName);
  QFETCH(QString, text);
  QFETCH(bool, proposedAgain);
  // The table is filled with "@" and the real path is put in here. A name without it, such as the
  // one under /sys, stays as it is.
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
  // A failed command must not leave an empty or half-written file under the chosen name.
  QVERIFY(!QFile::exists(fileName));

  // The window carries on: the next command can succeed.
  QVERIFY(form_->isVisible());
  const QString good = folder_->filePath("boot.ini");
  run = RunCommand(*form_, good);
  // The folder "missing" does not exist, so that name is dropped and nothing is proposed. A name
  // that was refused in an existing folder is offered again in full.
  QCOMPARE(run.proposed, proposedAgain ? fileName : QString());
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
  // The message counts entries from 1, like the edits: Edit3 is entry 3, although the
  // configuration holds it as names[2].
  QCOMPARE(
      run.box->text,
      QString("Name of entry 3 holds a character that boot.ini cannot carry."));
  // Only the system's failure texts are French.
  QVERIFY2(run.box->textAttributes.contains("language:en"),
           qPrintable("the English text says " + run.box->textAttributes));
  // The refusal comes before the file is created, so an existing card file would not be emptied by
  // a text that cannot be written.
  QVERIFY(!QFile::exists(fileName));
}

void TestForm1::anyFailureOfACommandIsShown() {
  // Whatever a command throws must reach the error box, not Qt's event
  // loop, and the window must carry on.
  form_->SetFileNamePrompt(
      [](quillon::TFileNameQuestion, const QString&) -> QString {
        throw std::runtime_error("Something unforeseen");
      });
  // No dialog handler is passed, because the prompt throws before any file dialog could open.
  const TCommandRun run = WorkModalWindows(
      [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); });
  QVERIFY(run.box);
  QCOMPARE(run.box->icon, QMessageBox::Critical);
  // The exception's text has no full stop; the box adds one.
  QCOMPARE(run.box->text, QString("Something unforeseen."));
  QVERIFY(form_->isVisible());
}

}  // namespace quillon::testing

// Supplies main(): it creates the application object, without which no widget can exist, and runs
// the test class. The moc output is included after it because a class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_MAIN(quillon::testing::TestForm1)
#include "Unit1_test.moc"
