// The main window, Form1: the only store of the boot configuration while
// the program runs. It starts with DefaultBootConfig() in its controls.
// Each control is a public member whose objectName is its member's name,
// the names by which tests and scripts find it:
//
// - RadioGroup1, "Boot default": the entry that starts, row 0 the boot
//   selector (captioned by StaticText1, "Boot selector"), rows 1..8 the
//   entries 1..8.
// - RadioGroup2, "Selection default": the entry the selector highlights,
//   rows 0..7 the entries 1..8.
// - Edit1..Edit4: the names of entries 1..4; Edit5..Edit8: their program
//   paths, Edit5 entry 1's. Entries 5..8 are fixed and have no edit.
// - ScrollBar1..ScrollBar3: the text color's red, green and blue (0..31),
//   shown by the swatch Shape1 under the labels Label1 ("Text color :")
//   and Label3..Label5; ScrollBar4..ScrollBar6 the background color's, in
//   Shape2, under Label2 and Label6..Label8.
// - Button1, "Make boot.ini"; ActionOpen, Ctrl+O; SaveDialog1 and
//   OpenDialog1, the file dialogs behind them, alive only while open.
//
// Handlers: ScrollBar1Change..ScrollBar3Change repaint Shape1 and
// ScrollBar4Change..ScrollBar6Change repaint Shape2, each from all three
// bars of its color; Button1Click is the "Make boot.ini" command, and
// ActionOpenExecute (Ctrl+O) and a file dropped on the window read a
// boot.ini into the controls. A command reports a failure by throwing
// (TIoFailure, TInvalidBootConfig, TUnwritableEdit, TUnopenableBootIni);
// where the command meets Qt the failure is caught and shown with
// ShowError, and the window carries on.

#ifndef QUILLON_UI_UNIT1_H_
#define QUILLON_UI_UNIT1_H_

#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "config/boot_config.h"
#include "ui/file_dialog.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace quillon {

class TFileSystem;
class TRadioGroup;
class TShape;

// An edit whose text boot.ini cannot carry, met while collecting the
// configuration. what() is the message for the user, in UTF-8.
class TUnwritableEdit : public std::runtime_error {
 public:
  explicit TUnwritableEdit(const QString& message);
};

// A boot.ini that the window cannot show: bytes that are no boot.ini, or a
// name or path holding a byte that an edit refuses. what() is the message
// for the user, in UTF-8.
class TUnopenableBootIni : public std::runtime_error {
 public:
  explicit TUnopenableBootIni(const QString& message);
};

// Asks the user for a file name, proposing `proposed`; an empty result
// means the user cancelled. The form's own prompt shows SaveDialog1 (or an
// open dialog with the same filter); tests may put another in its place.
using TFileNamePrompt =
    std::function<QString(TFileNameQuestion question, const QString& proposed)>;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  TRadioGroup* RadioGroup1;
  QLabel* StaticText1;
  TRadioGroup* RadioGroup2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLabel* Label1;
  QScrollBar* ScrollBar1;
  QLabel* Label3;
  QScrollBar* ScrollBar2;
  QLabel* Label4;
  QScrollBar* ScrollBar3;
  QLabel* Label5;
  TShape* Shape1;
  QLabel* Label2;
  QScrollBar* ScrollBar4;
  QLabel* Label6;
  QScrollBar* ScrollBar5;
  QLabel* Label7;
  QScrollBar* ScrollBar6;
  QLabel* Label8;
  TShape* Shape2;
  QPushButton* Button1;
  // The line under Button1 that says the card is still being written or
  // read, shown only when that takes long (see card_work.h).
  QLabel* BusyLine;
  // Ctrl+O.
  QAction* ActionOpen;
  // The dialog of "Make boot.ini" while it is open, null otherwise: each
  // command makes its own and destroys it once answered.
  QFileDialog* SaveDialog1 = nullptr;
  // The same for reading a boot.ini back, with the same filter.
  QFileDialog* OpenDialog1 = nullptr;

  void ScrollBar1Change();
  void ScrollBar2Change();
  void ScrollBar3Change();
  void ScrollBar4Change();
  void ScrollBar5Change();
  void ScrollBar6Change();
  void Button1Click();
  void ActionOpenExecute();

  // Reads the boot.ini `fileName` into every control; the next command
  // then proposes that name. Changes nothing when it throws. `native` is
  // the file itself where the caller has its exact name (a drop).
  void OpenBootIni(const QString& fileName,
                   const std::filesystem::path& native = {});
  // Puts `config` into every control, both swatches included. Throws
  // TUnopenableBootIni naming the file's line, and changes nothing, when a
  // name or path holds a byte that an edit would refuse.
  void ShowBootConfig(const TBootConfig& config);

  // The configuration the controls show. Throws TUnwritableEdit when an
  // edit holds text that boot.ini cannot carry.
  TBootConfig CollectBootConfig() const;

  // The eight edits in file order: names of entries 1..4, then their paths.
  const std::array<QLineEdit*, 2 * kCustomEntries>& Edits() const {
    return edits_;
  }

  // Replaces the prompt behind every file name the form asks for; null
  // puts the form's own dialogs back.
  void SetFileNamePrompt(TFileNamePrompt prompt);
  // The name the next command proposes: the last one confirmed or read.
  const QString& FileName() const { return fileName_; }
  // The file calls behind every read and write of the form; tests put one
  // in that makes a call slow or fail.
  void SetFileSystem(TFileSystem* fs);

 protected:
  // A file dragged over the window, an edit included, is opened when it is
  // dropped; an edit still takes dropped text.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Closing while the card is written waits for the write to end.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateLabelsAndSwatches();
  void CreateRadioGroups();
  void CreateEdits();
  void CreateButton();
  void CreateColorBars();
  void SetTabOrder();
  void ConnectHandlers();

  // Runs a command where it meets Qt: whatever it throws is shown in the
  // error box instead of unwinding the event loop.
  void RunCommand(const std::function<void()>& command);
  QString AskFileName(TFileNameQuestion question);
  // The exact name of `fileName` where the form has it (the file last
  // confirmed or read), empty otherwise.
  std::filesystem::path KnownPath(const QString& fileName) const;
  void UpdateTextSwatch();
  void UpdateBackgroundSwatch();

  std::array<QLineEdit*, 2 * kCustomEntries> edits_{};
  TFileNamePrompt fileNamePrompt_;
  // The name last confirmed in a file dialog or read by OpenBootIni; the
  // next command opens on it. filePath_ is that file's exact name, when
  // known (empty otherwise).
  QString fileName_;
  std::filesystem::path filePath_;
  TFileSystem* fileSystem_;
  // A close asked for while the card was being written: done after it.
  bool closeWanted_ = false;
};

}  // namespace quillon

#endif  // QUILLON_UI_UNIT1_H_
