/*
 * Drives a real TForm1 for tests, including the modal windows that block the calling code.
 * WorkModalWindows polls from a timer while the action runs, answers what pops up and records it
 * in a TCommandRun; RunCommand builds on it to press Button1 with a scripted file name. TFormTest
 * gives each test a new form and temporary folder, and turns points on controls into mouse clicks.
 */
#include "ui/form_test_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "config/boot_ini.h"

namespace quillon::testing {

namespace {

// Copies everything out while the box is open, since the caller dismisses it right afterwards and
// the results are checked later.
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
    // The box's labels are told apart by content: the one with the box's own text gives the text
    // attributes, the one with a pixmap gives the icon's name.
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

}  // namespace

// Runs `act`, which may block in a modal window's exec(). The timer still fires there, because
// exec() runs an event loop on this thread. Without `onDialog`, a file dialog is rejected and
// noted as unexpected.
TCommandRun WorkModalWindows(
    const std::function<void()>& act,
    const std::function<void(QFileDialog*)>& onDialog) {
  TCommandRun run;
  // Becomes null when the window is destroyed, so a later window at the same address is not taken
  // for one already handled.
  QPointer<QWidget> handled;
  QDeadlineTimer deadline(kModalMilliseconds);
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Past the deadline, whatever is modal is closed on each tick, so that a stuck window ends in
    // a report and `act` can return.
    if (deadline.hasExpired()) {
      if (modal == nullptr) return;
      run.unexpected
          << QString("timed out in %1").arg(modal->metaObject()->className());
      modal->close();
      return;
    }
    if (modal == nullptr || modal == handled || !modal->isVisible()) return;
    // A window can still be up at the next tick, 5 ms later; remembering it keeps it from being
    // answered twice.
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
      // The earlier box survives only through this count of surprises: `run.box` holds the latest
      // one.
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

// Qt::Key_unknown stands for a mouse click; any other key is sent to the focused button. Only a
// save question gets `answer`; an open question gets an empty name, as if cancelled.
TCommandRun RunCommand(TForm1& form, const QString& answer, Qt::Key key) {
  int prompts = 0;
  QString proposed;
  form.SetFileNamePrompt([&](TFileNameQuestion question, const QString& name) {
    ++prompts;
    proposed = name;
    return question == TFileNameQuestion::kSave ? answer : QString();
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

QLineEdit* FocusedNameField(QFileDialog* dialog) {
  QLineEdit* name = nullptr;
  const bool focused = QTest::qWaitFor(
      [&] {
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name != nullptr && dialog->isAncestorOf(name);
      },
      kModalMilliseconds / 2);
  // After a timeout `name` may still point at an edit outside the dialog, so the wait's result
  // decides.
  return focused ? name : nullptr;
}

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  // A marker rather than empty bytes, so that a failed open is not mistaken for an empty file.
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

QByteArray Bytes(const TBootConfig& config) {
  return QByteArray::fromStdString(FormatBootIni(config));
}

TFormTest::TFormTest() = default;
// Destroying `folder_` needs the complete QTemporaryDir, which this source includes.
TFormTest::~TFormTest() = default;

void TFormTest::init() {
  // These tests work Qt's own save dialog; the system's (Windows') is the
  // end-to-end test's.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  // Keyboard focus needs an active window, so being exposed is not enough for the key tests.
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
}

void TFormTest::cleanup() {
  form_.reset();
  folder_.reset();
}

// `point` is in the form's coordinates. The click goes to the child found there, or to the form
// itself on bare ground, and is mapped to the receiver's own coordinates.
void TFormTest::ClickAt(QPoint point) {
  QWidget* target = form_->childAt(point);
  if (target == nullptr) target = form_.get();
  QTest::mouseClick(target, Qt::LeftButton, {},
                    target->mapFrom(form_.get(), point));
}

QPoint TFormTest::PointOn(QWidget* control) const {
  QRect area = control->rect();
  // A radio button wider than its label may not take clicks at its middle, so the point is the
  // center of its round indicator.
  if (auto* button = qobject_cast<QRadioButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    area = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator,
                                           &option, button);
  }
  return control->mapTo(form_.get(), area.center());
}

}  // namespace quillon::testing
