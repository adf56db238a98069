// Tests of what a Windows screen reader gets of the main window through UI
// Automation: Qt's own providers of the real form on the Windows platform,
// asked on the window's thread as a screen reader asks them, through the
// probe of testing/uia_probe.h (Wine's own client cannot be used). The
// tree as a table of elements, the element found at a point, the focus
// events of the Tab order, the refusal's notification and a color bar's
// new color.

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <map>

#include "testing/uia_probe.h"
#include "ui/Unit1.h"
#include "ui/boot_text_edit.h"
#include "ui/form_test_fixture.h"

using namespace quillon::testing;

namespace {

QString FromWide(const std::wstring& text) {
  return QString::fromStdWString(text);
}

// The window's elements by AutomationId (Qt's: the object names from the
// window down, "Form1.RadioGroup1.RadioGroup1Button3"), found by walking
// the tree from its root as a client walks it.
class TUiaTree {
 public:
  // winId() gives the native window whose root provider is asked for. The whole tree is read here,
  // once; elements that appear later are not found.
  explicit TUiaTree(QWidget* window)
      : root_(UiaRootProvider(reinterpret_cast<HWND>(window->winId()))) {
    if (root_ != nullptr) Walk(root_);
  }
  ~TUiaTree() {
    // The map holds one reference to each element and the root is held apart from it, so each is
    // released once.
    for (auto& [id, element] : elements_) element->Release();
    if (root_ != nullptr) root_->Release();
  }
  // A copy would release the same references a second time.
  TUiaTree(const TUiaTree&) = delete;
  TUiaTree& operator=(const TUiaTree&) = delete;

  IRawElementProviderSimple* Root() const { return root_; }
  // The pointer is borrowed: it is good only while the tree lives, and the caller must not release
  // it. The root is not in the map, so "Form1" is not found here.
  IRawElementProviderSimple* Find(const QString& id) const {
    const auto found = elements_.find(id);
    return found == elements_.end() ? nullptr : found->second;
  }

  // The AutomationId of the innermost element at the window's client
  // point `at`, as ElementProviderFromPoint gives it.
  QString At(QWidget* window, QPoint at) const {
    // UI Automation takes points in screen coordinates.
    const QPoint global = window->mapToGlobal(at);
    IRawElementProviderFragmentRoot* fragmentRoot = nullptr;
    if (root_ == nullptr || FAILED(root_->QueryInterface(
                                __uuidof(IRawElementProviderFragmentRoot),
                                reinterpret_cast<void**>(&fragmentRoot)))) {
      // The failures come back as text in place of an id, so that the caller's comparison fails
      // and its message shows the reason.
      return "no fragment root";
    }
    // Stays null when no element is at the point, which is told apart from an element without the
    // simple interface below.
    IRawElementProviderFragment* found = nullptr;
    fragmentRoot->ElementProviderFromPoint(global.x(), global.y(), &found);
    fragmentRoot->Release();
    if (found == nullptr) return "nothing";
    IRawElementProviderSimple* simple = nullptr;
    found->QueryInterface(__uuidof(IRawElementProviderSimple),
                          reinterpret_cast<void**>(&simple));
    found->Release();
    if (simple == nullptr) return "no element";
    const QString id = FromWide(UiaText(simple, kUiaAutomationIdProperty));
    simple->Release();
    return id;
  }

 private:
  // Goes depth first: each new child is stored and its own children are walked before its next
  // sibling. An element that is no fragment can't be navigated and is left without children.
  void Walk(IRawElementProviderSimple* element) {
    IRawElementProviderFragment* fragment = nullptr;
    if (FAILED(element->QueryInterface(__uuidof(IRawElementProviderFragment),
                                       reinterpret_cast<void**>(&fragment)))) {
      return;
    }
    IRawElementProviderFragment* child = nullptr;
    fragment->Navigate(NavigateDirection_FirstChild, &child);
    fragment->Release();
    while (child != nullptr) {
      IRawElementProviderSimple* simple = nullptr;
      child->QueryInterface(__uuidof(IRawElementProviderSimple),
                            reinterpret_cast<void**>(&simple));
      if (simple != nullptr) {
        const QString id = FromWide(UiaText(simple, kUiaAutomationIdProperty));
        // The first element with an id wins. A repeated one is released and not walked, so a tree
        // that leads back to a stored element doesn't recurse forever.
        if (elements_.count(id) == 0) {
          // The reference from QueryInterface passes to the map, so there is no Release on this
          // branch.
          elements_[id] = simple;
          Walk(simple);
        } else {
          simple->Release();
        }
      }
      // The sibling is reached through the child, so it must be fetched before the child is
      // released.
      IRawElementProviderFragment* next = nullptr;
      child->Navigate(NavigateDirection_NextSibling, &next);
      child->Release();
      child = next;
    }
  }

  // Owned; null when the window gave no provider, and then the map stays empty.
  IRawElementProviderSimple* root_;
  std::map<QString, IRawElementProviderSimple*> elements_;
};

// The events of `kind` and `id` raised by `element`.
QStringList EventTexts(TUiaEvent::Kind kind, int id, const QString& element) {
  QStringList texts;
  // The recorded events are read in order and left in place, so a test can ask again for another
  // id. For a property change `id` is the property, otherwise the event.
  for (const TUiaEvent& event : UiaEvents()) {
    if (event.kind == kind && event.id == id &&
        FromWide(event.element) == element) {
      texts << FromWide(event.text);
    }
  }
  return texts;
}

}  // namespace

// The fixture's init() and cleanup() run around each row, so no test sees the focus or colors
// another one left.
class TestUia : public TFormTest {
  Q_OBJECT

 private slots:
  void initTestCase();
  void elements_data();
  void elements();
  void pointingFindsTheControl_data();
  void pointingFindsTheControl();
  void tabOrderTellsEachFocus();
  void refusalIsOneNotification();
  void colorBarTellsItsNewColor();
};

// Runs once, before init() shows a form for the first test. A failure here keeps the test
// functions from running at all.
void TestUia::initTestCase() {
  QVERIFY2(InstallUiaProbe(), "the program imports no GetProcAddress");
}

// One row for each kind of element, with the first and last of some series to catch numbering that
// is off by one.
void TestUia::elements_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QList<int>>("patterns");  // among those it has
  QTest::addColumn<int>("position");         // -1: none
  QTest::addColumn<int>("size");
  QTest::addColumn<QString>("description");  // FullDescription and HelpText
  const QList<int> none;
  // The fresh form's background color; the bar and the swatch rows must both describe it this way.
  const QString white = "white: red 31, green 31, blue 31";
  QTest::newRow("window") << "Form1" << int(kUiaWindowControl) << "Quillon conf"
                          << none << -1 << -1 << "";
  QTest::newRow("Edit1") << "Form1.Edit1" << int(kUiaEditControl)
                         << "Name of entry 1"
                         << QList<int>{kUiaValuePattern, kUiaTextPattern} << -1
                         << -1 << "";
  QTest::newRow("Edit8") << "Form1.Edit8" << int(kUiaEditControl)
                         << "Path of entry 4"
                         << QList<int>{kUiaValuePattern, kUiaTextPattern} << -1
                         << -1 << "";
  QTest::newRow("RadioGroup1") << "Form1.RadioGroup1" << int(kUiaGroupControl)
                               << "Boot default" << none << -1 << -1 << "";
  // The place in the group is the position in set, not also a description.
  const QList<int> radio{kUiaSelectionItemPattern};
  // Positions count from 1 while the button names count from 0, so Button0 is 1 of 9.
  QTest::newRow("b0") << "Form1.RadioGroup1.RadioGroup1Button0"
                      << int(kUiaRadioButtonControl) << "Boot selector" << radio
                      << 1 << 9 << "";
  // The boot selector takes the first place in this group, so entry 3 is Button3 at position 4.
  QTest::newRow("b3") << "Form1.RadioGroup1.RadioGroup1Button3"
                      << int(kUiaRadioButtonControl) << "Lumo, entry 3" << radio
                      << 4 << 9 << "";
  // This group has no such first button: entry 1 is Button0, and entry 8 below is Button7 at
  // position 8 of 8.
  QTest::newRow("s1") << "Form1.RadioGroup2.RadioGroup2Button0"
                      << int(kUiaRadioButtonControl) << "Fennick 1.5b, entry 1"
                      << radio << 1 << 8 << "";
  QTest::newRow("s8") << "Form1.RadioGroup2.RadioGroup2Button7"
                      << int(kUiaRadioButtonControl) << "SMC Recovery, entry 8"
                      << radio << 8 << 8 << "";
  // The bar is offered as a slider with a range value, and its color comes as the description, not
  // as part of the name.
  QTest::newRow("ScrollBar5")
      << "Form1.ScrollBar5" << int(kUiaSliderControl)
      << "Background color Green" << QList<int>{kUiaRangeValuePattern} << -1
      << -1 << white;
  QTest::newRow("Shape2") << "Form1.Shape2" << int(kUiaImageControl)
                          << "Background color preview" << none << -1 << -1
                          << white;
  QTest::newRow("Button1") << "Form1.Button1" << int(kUiaButtonControl)
                           << "Make boot.ini" << QList<int>{kUiaInvokePattern}
                           << -1 << -1 << "";
}

void TestUia::elements() {
  QFETCH(QString, id);
  QFETCH(int, type);
  QFETCH(QString, name);
  QFETCH(QList<int>, patterns);
  QFETCH(int, position);
  QFETCH(int, size);
  QFETCH(QString, description);
  const TUiaTree tree(form_.get());
  QVERIFY2(tree.Root() != nullptr, "the window answers no WM_GETOBJECT");
  // The tree's map holds only what lies below the root, so the window itself is taken from Root().
  IRawElementProviderSimple* element =
      id == "Form1" ? tree.Root() : tree.Find(id);
  QVERIFY2(element != nullptr, qPrintable("no element " + id + " in the tree"));
  QCOMPARE(UiaNumber(element, kUiaControlTypeProperty), type);
  QCOMPARE(FromWide(UiaText(element, kUiaNameProperty)), name);
  // Only the listed patterns are checked; an element may offer others without failing.
  for (int pattern : patterns) {
    QVERIFY2(
        UiaHasPattern(element, pattern),
        qPrintable(QString("%1 offers no pattern %2").arg(id).arg(pattern)));
  }
  QCOMPARE(UiaNumber(element, kUiaPositionInSetProperty), position);
  QCOMPARE(UiaNumber(element, kUiaSizeOfSetProperty), size);
  QCOMPARE(FromWide(UiaText(element, kUiaFullDescriptionProperty)),
           description);
  // Both properties must carry the same text, since a screen reader may read either one.
  QCOMPARE(FromWide(UiaText(element, kUiaHelpTextProperty)), description);
}

void TestUia::pointingFindsTheControl_data() {
  QTest::addColumn<QString>("name");
  for (const char* name : {"Edit1", "Edit4", "Edit5", "Edit8", "ScrollBar1",
                           "ScrollBar6", "Shape1", "Shape2", "Button1"}) {
    QTest::newRow(name) << QString(name);
  }
  // The first two, a middle one and the last of the nine buttons, so that a drift in the row
  // heights shows.
  for (int i : {0, 1, 4, 8}) {
    QTest::addRow("RadioGroup1Button%d", i)
        << QString("RadioGroup1Button%1").arg(i);
  }
  for (int i : {0, 3, 7}) {
    QTest::addRow("RadioGroup2Button%d", i)
        << QString("RadioGroup2Button%1").arg(i);
  }
}

void TestUia::pointingFindsTheControl() {
  // The middle of a control, a radio button's circle.
  QFETCH(QString, name);
  QWidget* control = Find<QWidget>(name);
  QVERIFY(control);
  // The point is in the form's client coordinates; At() turns it into a screen point.
  const QPoint at = PointOn(control);
  QString wanted = "Form1." + name;
  if (name.startsWith("RadioGroup")) {
    // The first 11 characters are the group's name: "RadioGroup1Button4" gives
    // "Form1.RadioGroup1.RadioGroup1Button4".
    wanted = "Form1." + name.left(11) + "." + name;
  }
  const TUiaTree tree(form_.get());
  const QString found = tree.At(form_.get(), at);
  // Expects the innermost element: a radio button's point must not stop at its group.
  QVERIFY2(found == wanted, qPrintable(QString("at %1,%2 the element is %3")
                                           .arg(at.x())
                                           .arg(at.y())
                                           .arg(found)));
}

void TestUia::tabOrderTellsEachFocus() {
  // One focus event per Tab, for the control the focus moves to.
  const TUiaTree tree(form_.get());
  QVERIFY(tree.Root());
  // The list of stops below starts from Edit1, so a different starting focus would shift each
  // step.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Edit1));
  QStringList wanted;
  for (int i = 2; i <= 8; ++i) wanted << QString("Form1.Edit%1").arg(i);
  // Each group is a single stop, on its selected button; on a fresh form these are Button0 and
  // Button4.
  wanted << "Form1.RadioGroup1.RadioGroup1Button0"
         << "Form1.RadioGroup2.RadioGroup2Button4"
         << "Form1.Button1";
  for (int i = 1; i <= 6; ++i) wanted << QString("Form1.ScrollBar%1").arg(i);
  // The 17th Tab wraps around to where the focus began.
  wanted << "Form1.Edit1";
  for (const QString& next : wanted) {
    ClearUiaEvents();
    // The key goes to whichever widget has the focus now, so the loop follows the real order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QStringList focused;
    for (const TUiaEvent& event : UiaEvents()) {
      if (event.kind == TUiaEvent::kAutomation &&
          event.id == kUiaFocusChangedEvent) {
        focused << FromWide(event.element);
      }
    }
    // Comparing whole lists catches a missing event and a doubled one as well as a wrong control.
    QVERIFY2(focused == QStringList{next},
             qPrintable(QString("Tab toward %1 told of focus on '%2'")
                            .arg(next, focused.join("', '"))));
  }
}

void TestUia::refusalIsOneNotification() {
  // A refused key is told once, as a notification with its reason, and the
  // edit tells of no change.
  const TUiaTree tree(form_.get());
  QVERIFY(tree.Root());
  // Puts the cursor at the end with nothing selected, before the events are cleared, so that this
  // move is not counted.
  form_->Edit1->end(false);
  ClearUiaEvents();
  // The character is not ASCII, so it is sent as the event's text with no key code of its own.
  QTest::sendKeyEvent(QTest::Click, form_->Edit1, Qt::Key_unknown,
                      QString::fromUtf8("Ā"), Qt::NoModifier);
  // Lets events that were posted rather than sent arrive before the record is read.
  QCoreApplication::processEvents();
  QStringList notified;
  for (const TUiaEvent& event : UiaEvents()) {
    if (event.kind == TUiaEvent::kNotification) {
      notified << FromWide(event.element) + ": " + FromWide(event.text);
    }
  }
  // The notification comes from the hint's element, not from the edit. Its wording is taken from
  // RefusalText, for the same character that was typed.
  const QString wanted =
      "Form1.RefusalHint: " + quillon::RefusalText(U'\u0100');
  QVERIFY2(notified == QStringList{wanted},
           qPrintable("notified '" + notified.join("', '") + "'"));
  QVERIFY2(
      EventTexts(TUiaEvent::kAutomation, kUiaTextChangedEvent, "Form1.Edit1")
          .isEmpty(),
      "the edit told of a text change");
}

void TestUia::colorBarTellsItsNewColor() {
  // Its description, read as either property, changes with the swatch.
  const TUiaTree tree(form_.get());
  QVERIFY(tree.Root());
  // Done before the clearing, so that only what the key causes is recorded.
  form_->ScrollBar5->setFocus();
  ClearUiaEvents();
  QTest::keyClick(form_->ScrollBar5, Qt::Key_Left);
  QCoreApplication::processEvents();
  // Left lowers the bar by one, so green goes from 31 to 30 while red and blue stay; the color
  // word is still "white".
  const QStringList wanted{"white: red 31, green 30, blue 31"};
  for (int property : {kUiaFullDescriptionProperty, kUiaHelpTextProperty}) {
    const QStringList told =
        EventTexts(TUiaEvent::kPropertyChanged, property, "Form1.ScrollBar5");
    // Each property must be told exactly once, already with the new text; an event raised before
    // the description changed would carry the old one.
    QVERIFY2(told == wanted, qPrintable(QString("property %1 changed to '%2'")
                                            .arg(property)
                                            .arg(told.join("', '"))));
  }
  // The bar's number must be told once too; here only the count is checked, not the value.
  QCOMPARE(EventTexts(TUiaEvent::kPropertyChanged, kUiaRangeValueValueProperty,
                      "Form1.ScrollBar5")
               .size(),
           1);
}

QTEST_MAIN(TestUia)
#include "uia_test.moc"
