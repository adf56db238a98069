// What the tests that drive a whole TForm1 share: a fixture that shows a
// fresh form (and a fresh temporary folder) for every test function and
// row, and the helpers that work the modal windows a command opens, record
// the message box it shows and read back the file it wrote.

#ifndef QUILLON_UI_FORM_TEST_FIXTURE_H_
#define QUILLON_UI_FORM_TEST_FIXTURE_H_

#include <QAccessible>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "config/boot_config.h"
#include "ui/Unit1.h"

class QFileDialog;
class QLineEdit;
class QTemporaryDir;
class QWidget;

namespace quillon::testing {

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

// One run of a command, as the modal windows saw it.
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
    const std::function<void(QFileDialog*)>& onDialog = nullptr);

// Clicks Button1 (or presses `key` on it) with the form's file name prompt
// answering `answer` (empty: the user cancelled), and works the modal
// windows that follow.
TCommandRun RunCommand(TForm1& form, const QString& answer,
                       Qt::Key key = Qt::Key_unknown);

// The field a file dialog opens with the focus in, its file name field, as
// a user finds it; null when the focus has not arrived in time.
QLineEdit* FocusedNameField(QFileDialog* dialog);

// The bytes of a file, or "<unreadable>".
QByteArray ReadAll(const QString& fileName);

// The bytes of the boot.ini that `config` makes.
QByteArray Bytes(const TBootConfig& config);

inline QColor Rgb(int red, int green, int blue) {
  return QColor(red, green, blue);
}

// Shows a fresh form, active, with the focus where it starts, and makes a
// temporary folder, before every test function and row; both go after it.
class TFormTest : public QObject {
  Q_OBJECT

 public:
  TFormTest();
  ~TFormTest() override;

 protected slots:
  void init();
  void cleanup();

 protected:
  // The form's child `name`, or null with a warning naming it.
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
  void ClickAt(QPoint point);
  // The client point a user points at to reach `control`: its middle, or a
  // radio button's circle.
  QPoint PointOn(QWidget* control) const;

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace quillon::testing

#endif  // QUILLON_UI_FORM_TEST_FIXTURE_H_
