// Tests of what a screen reader gets of the main window under the
// offscreen platform: the names of its controls, the control found by
// pointing, and the text interface of its edits, queried at every offset
// and edited as an assistive technology would.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "ui/Unit1.h"
#include "ui/boot_text_edit.h"
#include "ui/form_test_fixture.h"
#include "ui/radio_group.h"

namespace {

// The innermost interface at the window's client point `at`, found as
// AT-SPI and UI Automation find it: childAt from the window down.
QAccessibleInterface* PointedAt(QWidget* window, QPoint at) {
  const QPoint global = window->mapToGlobal(at);
  QAccessibleInterface* found = nullptr;
  for (QAccessibleInterface* next =
           QAccessible::queryAccessibleInterface(window);
       next != nullptr; next = next->childAt(global.x(), global.y())) {
    found = next;
  }
  return found;
}

QString NameOf(QAccessibleInterface* iface) {
  if (iface == nullptr) return "nothing";
  return iface->object() ? iface->object()->objectName() : "no object";
}

// An event that Qt hands the platform's accessibility, as a screen reader
// would take it: its object's name and description when it came, and the
// text a value change carries.
struct TEventSeen {
  QAccessible::Event type;
  QString object;
  QString description;
  QString text;
};

// Records every event while it lives, in place of the platform's bridge,
// with Qt's accessibility on, as a screen reader turns it on: Qt tells of
// no event before.
class TEventRecorder {
 public:
  TEventRecorder()
      : platform_(
            QGuiApplicationPrivate::platformIntegration()->accessibility()),
        wasActive_(platform_->isActive()),
        previous_(QAccessible::installUpdateHandler(&Record)) {
    Seen().clear();
    platform_->setActive(true);
  }
  ~TEventRecorder() {
    QAccessible::installUpdateHandler(previous_);
    platform_->setActive(wasActive_);
  }

  // The events of `type`, from objects whose name starts with `prefix`.
  static QList<TEventSeen> Of(QAccessible::Event type,
                              const QString& prefix = QString()) {
    QList<TEventSeen> found;
    for (const TEventSeen& seen : Seen()) {
      if (seen.type == type && seen.object.startsWith(prefix)) found << seen;
    }
    return found;
  }

 private:
  static QList<TEventSeen>& Seen() {
    static QList<TEventSeen> seen;
    return seen;
  }
  static void Record(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    TEventSeen seen{event->type(), NameOf(iface),
                    iface ? iface->text(QAccessible::Description) : QString(),
                    QString()};
    if (event->type() == QAccessible::ValueChanged) {
      const QVariant value =
          static_cast<QAccessibleValueChangeEvent*>(event)->value();
      if (value.typeId() == QMetaType::QString) seen.text = value.toString();
    }
    Seen() << seen;
  }

  QPlatformAccessibility* platform_;
  bool wasActive_;
  QAccessible::UpdateHandler previous_;
};

}  // namespace

class TestAccessibility : public quillon::testing::TFormTest {
  Q_OBJECT

 private slots:
  void accessibleNames_data();
  void accessibleNames();
  void pointingFindsTheControlOnTop_data();
  void pointingFindsTheControlOnTop();
  void pointingFindsTheHintOnlyWhileShown();
  void colorBarsSayTheirNewColor();
  void radioButtonsSayTheirPlaceOnce();
  void refusalIsToldOnceEach();
  void editTextQueriesAnswer_data();
  void editTextQueriesAnswer();
  void editsTakeOnlyWritableTextFromAssistiveTechnology();
};

void TestAccessibility::accessibleNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("accessibleName");
  QTest::addColumn<QString>("edit");  // typed into first, if any
  QTest::addColumn<QString>("typed");
  // The group's name is its container's, not repeated in each button.
  QTest::newRow("b0") << "RadioGroup1Button0"
                      << "Boot selector"
                      << ""
                      << "";
  QTest::newRow("b3") << "RadioGroup1Button3"
                      << "Lumo, entry 3"
                      << ""
                      << "";
  QTest::newRow("b8") << "RadioGroup1Button8"
                      << "SMC Recovery, entry 8"
                      << ""
                      << "";
  QTest::newRow("s3") << "RadioGroup2Button2"
                      << "Lumo, entry 3"
                      << ""
                      << "";
  QTest::newRow("s8") << "RadioGroup2Button7"
                      << "SMC Recovery, entry 8"
                      << ""
                      << "";
  // A name is said as typed, whatever place markers it holds.
  QTest::newRow("50%2 off") << "RadioGroup1Button1"
                            << "50%2 off, entry 1"
                            << "Edit1"
                            << "50%2 off";
  QTest::newRow("x%1y") << "RadioGroup2Button2"
                        << "x%1y, entry 3"
                        << "Edit3"
                        << "x%1y";
  QTest::newRow("Edit3") << "Edit3"
                         << "Name of entry 3"
                         << ""
                         << "";
  QTest::newRow("Edit7") << "Edit7"
                         << "Path of entry 3"
                         << ""
                         << "";
  QTest::newRow("ScrollBar5") << "ScrollBar5"
                              << "Background color Green"
                              << ""
                              << "";
  QTest::newRow("Shape1") << "Shape1"
                          << "Text color preview"
                          << ""
                          << "";
  QTest::newRow("Shape2") << "Shape2"
                          << "Background color preview"
                          << ""
                          << "";
}

void TestAccessibility::accessibleNames() {
  QFETCH(QString, name);
  QFETCH(QString, accessibleName);
  QFETCH(QString, edit);
  QFETCH(QString, typed);
  if (!edit.isEmpty()) {
    QLineEdit* typedInto = Find<QLineEdit>(edit);
    QVERIFY(typedInto);
    typedInto->selectAll();
    QTest::keyClicks(typedInto, typed);
    QCOMPARE(typedInto->text(), typed);
  }
  QWidget* widget = Find<QWidget>(name);
  QVERIFY(widget);
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestAccessibility::pointingFindsTheControlOnTop_data() {
  QTest::addColumn<QString>("name");
  // A client point; none: the middle of the control, a radio button's
  // circle.
  QTest::addColumn<QPoint>("at");
  // Every edit lies over a button of each group.
  for (int i = 1; i <= 8; ++i) {
    QTest::addRow("Edit%d", i) << QString("Edit%1").arg(i) << QPoint();
  }
  for (int i = 1; i <= 6; ++i) {
    QTest::addRow("ScrollBar%d", i)
        << QString("ScrollBar%1").arg(i) << QPoint();
  }
  QTest::newRow("Shape1") << "Shape1" << QPoint();
  QTest::newRow("Shape2") << "Shape2" << QPoint();
  QTest::newRow("Button1") << "Button1" << QPoint();
  // RadioGroup2 lies over RadioGroup1's rows 1..8.
  for (int i = 0; i <= 8; ++i) {
    QTest::addRow("RadioGroup1Button%d", i)
        << QString("RadioGroup1Button%1").arg(i) << QPoint();
  }
  for (int i = 0; i <= 7; ++i) {
    QTest::addRow("RadioGroup2Button%d", i)
        << QString("RadioGroup2Button%1").arg(i) << QPoint();
  }
  // Where a row shows between its neighbours on top.
  QTest::newRow("row 3's strip") << "RadioGroup1Button3" << QPoint(30, 165);
  QTest::newRow("between Edit1 and Edit5")
      << "RadioGroup2Button0" << QPoint(196, 85);
  QTest::newRow("RadioGroup2 above its rows")
      << "RadioGroup2" << QPoint(200, 58);
  QTest::newRow("RadioGroup1 above its rows")
      << "RadioGroup1" << QPoint(200, 20);
  QTest::newRow("StaticText1") << "StaticText1" << QPoint(50, 40);
}

void TestAccessibility::pointingFindsTheControlOnTop() {
  QFETCH(QString, name);
  QFETCH(QPoint, at);
  if (at.isNull()) {
    QWidget* control = Find<QWidget>(name);
    QVERIFY(control);
    at = PointOn(control);
  }
  QAccessibleInterface* found = PointedAt(form_.get(), at);
  QVERIFY2(NameOf(found) == name,
           qPrintable(QString("at %1,%2 pointing finds %3, not %4")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(NameOf(found), name)));
}

void TestAccessibility::pointingFindsTheHintOnlyWhileShown() {
  // The refusal hint is drawn over the edit below while it shows, and
  // found there by pointing; once hidden, that edit is.
  form_->Edit1->end(false);
  QTest::sendKeyEvent(QTest::Click, form_->Edit1, Qt::Key_unknown,
                      QString::fromUtf8("Ā"), Qt::NoModifier);
  auto* hint = form_->findChild<QLabel*>("RefusalHint");
  QVERIFY2(hint != nullptr && hint->isVisible(), "no hint for a refusal");
  const QRect covered = hint->geometry() & form_->Edit2->geometry();
  QVERIFY2(!covered.isEmpty(), "fixture: the hint does not cover Edit2");
  QCOMPARE(NameOf(PointedAt(form_.get(), covered.center())),
           QString("RefusalHint"));
  QTest::keyClick(form_->Edit1, Qt::Key_End);
  QVERIFY(!hint->isVisible());
  QCOMPARE(NameOf(PointedAt(form_.get(), covered.center())), QString("Edit2"));
}

void TestAccessibility::colorBarsSayTheirNewColor() {
  // A screen reader speaks the focused bar's description when told it
  // changed; the other bars of the swatch tell it too, so that none keeps
  // an old color. The other swatch's bars say nothing.
  TEventRecorder recorder;
  form_->ScrollBar5->setFocus();
  QTest::keyClick(form_->ScrollBar5, Qt::Key_Left);
  QCOMPARE(form_->ScrollBar5->value(), 30);
  const QString wanted = "white: red 31, green 30, blue 31";
  QCoreApplication::processEvents();
  for (const QString object :
       {"ScrollBar4", "ScrollBar5", "ScrollBar6", "Shape2"}) {
    const QList<TEventSeen> said =
        TEventRecorder::Of(QAccessible::DescriptionChanged, object);
    QVERIFY2(said.size() == 1 && said.front().description == wanted,
             qPrintable(QString("%1 told of %2 description changes, the "
                                "first saying '%3', not once '%4'")
                            .arg(object)
                            .arg(said.size())
                            .arg(said.isEmpty() ? "" : said.front().description,
                                 wanted)));
  }
  for (const QString object : {"ScrollBar1", "ScrollBar2", "ScrollBar3"}) {
    QVERIFY2(
        TEventRecorder::Of(QAccessible::DescriptionChanged, object).isEmpty(),
        qPrintable(object + " told of a change of the other swatch"));
  }
}

void TestAccessibility::radioButtonsSayTheirPlaceOnce() {
  // AT-SPI has no place in a set for a radio button: its description says
  // it. Windows' Qt gives it as UI Automation's PositionInSet and
  // SizeOfSet, which screen readers say; a description would say it again.
  QAccessibleInterface* button =
      QAccessible::queryAccessibleInterface(form_->RadioGroup1->Button(3));
#ifdef Q_OS_WIN
  const QString wanted;
#else
  const QString wanted = "4 of 9";
#endif
  QCOMPARE(button->text(QAccessible::Description), wanted);
}

void TestAccessibility::refusalIsToldOnceEach() {
  // AT-SPI speaks the hint as it shows, a notification. UI Automation hears
  // nothing of a show: on Windows the hint's text goes out once for each
  // refusal as a value change, which Qt raises as UI Automation's
  // notification event, and nothing else does.
  TEventRecorder recorder;
  form_->Edit1->end(false);
  for (int i = 0; i < 2; ++i) {
    QTest::sendKeyEvent(QTest::Click, form_->Edit1, Qt::Key_unknown,
                        QString::fromUtf8("Ā"), Qt::NoModifier);
  }
  QCOMPARE(form_->Edit1->text(), QString("Fennick 1.5b"));
  QCoreApplication::processEvents();
  QStringList told;
  for (const TEventSeen& seen : TEventRecorder::Of(QAccessible::ValueChanged)) {
    if (!seen.text.isEmpty()) told << seen.object + ": " + seen.text;
  }
#ifdef Q_OS_WIN
  const QString once = "RefusalHint: " + quillon::RefusalText(U'\u0100');
  const QStringList wanted{once, once};
#else
  const QStringList wanted;
#endif
  QVERIFY2(told == wanted,
           qPrintable(QString("told '%1', not '%2'")
                          .arg(told.join("' '"), wanted.join("' '"))));
}

void TestAccessibility::editTextQueriesAnswer_data() {
  QTest::addColumn<QString>("text");  // null: the edit's own
  for (int i = 1; i <= 8; ++i) QTest::addRow("Edit%d", i) << QString();
  QTest::newRow("empty") << "";
  QTest::newRow("spaces") << "  a  b  ";
  QTest::newRow("decomposed") << QString::fromUtf8("Cafe\u0301 x");
  QTest::newRow("sentences") << "One. Two! Three?";
}

void TestAccessibility::editTextQueriesAnswer() {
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

void TestAccessibility::editsTakeOnlyWritableTextFromAssistiveTechnology() {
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

QTEST_MAIN(TestAccessibility)
#include "accessibility_test.moc"
