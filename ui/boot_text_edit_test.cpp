// Tests of the boot text edit under the offscreen platform, through the
// keyboard, the clipboard, the context menu, drops and an input method:
// what becomes of line breaks, Undo after a paste, and the hint that names
// a refused character, and that a click on the hint goes to the control
// beneath (shown again under a real X server by window_manager_test.sh).

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <memory>

#include "ui/boot_text_edit.h"

using quillon::TBootTextEdit;

namespace {

enum class TInput {
  kCtrlV,
  kShiftInsert,
  kMenu,
  kMiddleClick,
  kDrop,
  kType,
  kInputMethod
};

}  // namespace

Q_DECLARE_METATYPE(TInput)

class TestBootTextEdit : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void oneLine_data();
  void oneLine();
  void pasteIsOneUndoStep_data();
  void pasteIsOneUndoStep();
  void pastedTabIsOneSpace_data();
  void pastedTabIsOneSpace();
  void refusalNamesTheCharacter_data();
  void refusalNamesTheCharacter();
  void hintLeavesTheFocusAlone();
  void hintGoesAwayBySelf();

 private:
  // Puts `text` into the focused edit the way `how` says.
  void Enter(TInput how, const QString& text);
  QLabel* Hint() const { return window_->findChild<QLabel*>("RefusalHint"); }

  std::unique_ptr<QWidget> window_;
  TBootTextEdit* edit_ = nullptr;
  TBootTextEdit* below_ = nullptr;
};

void TestBootTextEdit::init() {
  // Two edits one above the other, as the window's rows are.
  window_ = std::make_unique<QWidget>();
  window_->resize(300, 200);
  edit_ = new TBootTextEdit(window_.get());
  edit_->setObjectName("Upper");
  edit_->setGeometry(72, 72, 121, 21);
  below_ = new TBootTextEdit(window_.get());
  below_->setObjectName("Lower");
  below_->setGeometry(72, 112, 121, 21);
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  edit_->setFocus();
  QTRY_VERIFY(edit_->hasFocus());
}

void TestBootTextEdit::cleanup() {
  window_.reset();
  QGuiApplication::clipboard()->clear();
}

void TestBootTextEdit::Enter(TInput how, const QString& text) {
  switch (how) {
    case TInput::kCtrlV:
    case TInput::kShiftInsert:
    case TInput::kMenu:
      QGuiApplication::clipboard()->setText(text);
      break;
    case TInput::kMiddleClick:
      QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
      break;
    default:
      break;
  }
  switch (how) {
    case TInput::kCtrlV:
      QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
      break;
    case TInput::kShiftInsert:
      QTest::keyClick(edit_, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case TInput::kMenu: {
      QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5),
                             edit_->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(edit_, &open);
      QMenu* menu = nullptr;
      QTRY_VERIFY((menu = qobject_cast<QMenu*>(
                       QApplication::activePopupWidget())) != nullptr);
      QAction* paste = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
          paste = action;
        }
      }
      QVERIFY2(paste != nullptr, "the context menu has no Paste");
      QTest::mouseClick(menu, Qt::LeftButton, {},
                        menu->actionGeometry(paste).center());
      QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
      break;
    }
    case TInput::kMiddleClick:
      QTest::mouseClick(edit_, Qt::MiddleButton, {},
                        QPoint(edit_->width() - 2, edit_->height() / 2));
      break;
    case TInput::kDrop: {
      QMimeData data;
      data.setText(text);
      const QPoint at(edit_->width() - 2, edit_->height() / 2);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(edit_, &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(edit_, &move);
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(edit_, &drop);
      break;
    }
    case TInput::kType:
      for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, edit_, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
      }
      break;
    case TInput::kInputMethod: {
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(edit_, &commit);
      break;
    }
  }
}

void TestBootTextEdit::oneLine_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line");
  auto row = [](const char* name, const char* text, const char* line) {
    QTest::newRow(name) << QString(text) << QString(line);
  };
  row("CR LF inside", "one\r\ntwo", "one two");
  row("LF and CR alone", "a\nb\rc", "a b c");
  row("blank lines", "a\n\n\r\nb", "a b");
  row("a copied line", "gp:\\gpmm\\a.fxe\r\n", "gp:\\gpmm\\a.fxe");
  row("breaks first", "\n\nname", "name");
  row("spaces kept", " a \n b ", " a   b ");
  row("only breaks", "\r\n\n", "");
  row("table cells", "col1\tcol2\t\tcol3", "col1 col2 col3");
  row("tabs and breaks", "a\t\r\n\tb\t\n", "a b");
}

void TestBootTextEdit::oneLine() {
  QFETCH(QString, text);
  QFETCH(QString, line);
  QCOMPARE(quillon::OneLine(text), line);
}

void TestBootTextEdit::pasteIsOneUndoStep_data() {
  QTest::addColumn<TInput>("how");
  QTest::newRow("Ctrl+V") << TInput::kCtrlV;
  QTest::newRow("Shift+Insert") << TInput::kShiftInsert;
  QTest::newRow("context menu") << TInput::kMenu;
  // Only where there is a selection to paste (X11; not offscreen or on
  // Windows): a skipped row would pass unseen.
  if (QGuiApplication::clipboard()->supportsSelection())
    QTest::newRow("middle click") << TInput::kMiddleClick;
  QTest::newRow("drop") << TInput::kDrop;
}

void TestBootTextEdit::pasteIsOneUndoStep() {
  QFETCH(TInput, how);
  edit_->setText("Fennick 1.5b");
  edit_->end(false);
  QTest::keyClicks(edit_, " by ");
  Enter(how, "line1\nline2\n");
  QCOMPARE(edit_->text(), QString("Fennick 1.5b by line1 line2"));
  QTest::keyClicks(edit_, "!");

  // Each Undo takes back one thing the user did, the paste as a whole.
  const QStringList steps{"Fennick 1.5b by line1 line2", "Fennick 1.5b by ",
                          "Fennick 1.5b"};
  for (const QString& step : steps) {
    QTest::keySequence(edit_, QKeySequence::Undo);
    QVERIFY2(
        edit_->text() == step,
        qPrintable(
            QString("Undo gave '%1', expected '%2'").arg(edit_->text(), step)));
  }
  QTest::keySequence(edit_, QKeySequence::Redo);
  QTest::keySequence(edit_, QKeySequence::Redo);
  QCOMPARE(edit_->text(), QString("Fennick 1.5b by line1 line2"));

  // Over a selection, the paste replaces it, in one step too.
  edit_->setSelection(0, 7);
  Enter(how, "\r\nTethra\r\n");
  if (how == TInput::kDrop || how == TInput::kMiddleClick) {
    // These insert where the pointer is, not over the selection.
    QVERIFY(edit_->text().contains("Tethra"));
  } else {
    QCOMPARE(edit_->text(), QString("Tethra 1.5b by line1 line2"));
  }
  QTest::keySequence(edit_, QKeySequence::Undo);
  QCOMPARE(edit_->text(), QString("Fennick 1.5b by line1 line2"));
  QVERIFY2(Hint() == nullptr || !Hint()->isVisible(),
           "a hint for writable text");
}

void TestBootTextEdit::refusalNamesTheCharacter_data() {
  QTest::addColumn<TInput>("how");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("hint");  // empty: accepted
  const QString control =
      "boot.ini cannot hold this character: %1, a "
      "control character";
  const QString other = "boot.ini cannot hold this character: %1";
  QTest::newRow("type A macron")
      << TInput::kType << QString::fromUtf8("Ā") << other.arg("Ā (U+0100)");
  QTest::newRow("paste an emoji")
      << TInput::kCtrlV << QString::fromUtf8("x😀") << other.arg("😀 (U+1F600)");
  QTest::newRow("drop Chinese")
      << TInput::kDrop << QString::fromUtf8("中文") << other.arg("中 (U+4E2D)");
  // "x" and an acute accent have no composed form; "e" and one do.
  QTest::newRow("paste a mark that composes nothing")
      << TInput::kCtrlV << QString::fromUtf8("x\u0301")
      << other.arg(QString::fromUtf8("\u25CC\u0301 (U+0301)"));
  QTest::newRow("paste a decomposed e acute")
      << TInput::kCtrlV << QString::fromUtf8("e\u0301") << QString();
  // Composed, "A" and a macron are one character the set lacks: the hint
  // names that one, not the mark alone.
  QTest::newRow("paste a decomposed A macron")
      << TInput::kCtrlV << QString::fromUtf8("A\u0304")
      << other.arg(QString::fromUtf8("Ā (U+0100)"));
  QTest::newRow("paste U+0081")
      << TInput::kCtrlV << QString(QChar(0x81)) << control.arg("U+0081");
  // A key's own control character never reaches an edit (Tab moves the
  // focus); an input method can still send one.
  QTest::newRow("input method DEL")
      << TInput::kInputMethod << QString("\x7f") << control.arg("U+007F");
  QTest::newRow("input method NUL")
      << TInput::kInputMethod << QString(QChar(0)) << control.arg("U+0000");
  QTest::newRow("input method e acute")
      << TInput::kInputMethod << QString::fromUtf8("é") << QString();
}

void TestBootTextEdit::refusalNamesTheCharacter() {
  QFETCH(TInput, how);
  QFETCH(QString, input);
  QFETCH(QString, hint);
  edit_->setText("kept");
  edit_->end(false);
  Enter(how, input);
  if (hint.isEmpty()) {
    QCOMPARE(edit_->text(), "kept" + input);
    QVERIFY2(Hint() == nullptr || !Hint()->isVisible(),
             "a hint for writable text");
    return;
  }
  QCOMPARE(edit_->text(), QString("kept"));
  QVERIFY2(Hint() != nullptr && Hint()->isVisible(), "no hint for the refusal");
  QCOMPARE(Hint()->text(), hint);
}

void TestBootTextEdit::pastedTabIsOneSpace_data() {
  QTest::addColumn<TInput>("how");
  QTest::newRow("Ctrl+V") << TInput::kCtrlV;
  QTest::newRow("drop") << TInput::kDrop;
}

// A table row copied from a spreadsheet.
void TestBootTextEdit::pastedTabIsOneSpace() {
  QFETCH(TInput, how);
  edit_->setText("row: ");
  edit_->end(false);
  Enter(how, "col1\tcol2");
  QCOMPARE(edit_->text(), QString("row: col1 col2"));
  QVERIFY2(Hint() == nullptr || !Hint()->isVisible(), "a hint for a tab");
  // A typed Tab is no text: it moves the focus on.
  QTest::keyClick(edit_, Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), below_);
  QCOMPARE(edit_->text(), QString("row: col1 col2"));
}

void TestBootTextEdit::hintLeavesTheFocusAlone() {
  Enter(TInput::kType, QString::fromUtf8("Ā"));
  QLabel* hint = Hint();
  QVERIFY2(hint != nullptr && hint->isVisible(), "no hint");
  QCOMPARE(QApplication::focusWidget(), edit_);
  // It lies where a tooltip would, over the edit below.
  const QRect covered = hint->geometry() & below_->geometry();
  QVERIFY2(!covered.isEmpty(), "fixture: the hint does not cover the edit");

  // The next key takes it away; a new refusal brings it back.
  QTest::keyClick(edit_, Qt::Key_End);
  QVERIFY(!hint->isVisible());
  Enter(TInput::kType, QString::fromUtf8("Ā"));
  QVERIFY(hint->isVisible());

  // A click where it covers the edit below, delivered to the window as the
  // window system delivers it, is that edit's: it takes the focus, and the
  // hint goes.
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                    covered.center());
  QTRY_COMPARE(QApplication::focusWidget(), below_);
  QVERIFY(!hint->isVisible());
  QTest::keyClicks(QApplication::focusWidget(), "Z");
  QCOMPARE(below_->text(), QString("Z"));
  QCOMPARE(edit_->text(), QString());
}

void TestBootTextEdit::hintGoesAwayBySelf() {
  Enter(TInput::kType, QString::fromUtf8("Ā"));
  QLabel* hint = Hint();
  QVERIFY2(hint != nullptr && hint->isVisible(), "no hint");
  auto* timer = edit_->findChild<QTimer*>("RefusalHintTimer");
  QVERIFY2(timer != nullptr && timer->isActive(),
           "nothing will take the hint away");
  QVERIFY2(timer->interval() >= 5000 && timer->interval() <= 15000,
           qPrintable(QString("the hint stays %1 ms, not a few seconds")
                          .arg(timer->interval())));
  // Its time, shortened here, is what takes it away, with nothing typed.
  timer->start(10);
  QTRY_VERIFY2(!hint->isVisible(), "the hint stays after its time");
}

QTEST_MAIN(TestBootTextEdit)
#include "boot_text_edit_test.moc"
