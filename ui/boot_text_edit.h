// TBootTextEdit is the edit for one name or path of boot.ini: it holds boot
// text only (see windows_1252.h), whichever way the text comes in.
//
// Text pasted or dropped into it becomes one line first (OneLine): each
// name and path is one line of the file. A typed Tab still moves the focus. A paste or a drop is then one
// step for Undo, like Qt's own paste of one line, whatever it held.
//
// Input that would make the text unwritable (a typed key, a paste, a drop,
// an input method's text) leaves the edit as it was and shows a hint below
// it naming the refused character. The hint looks like a tooltip but is a
// part of the window that the mouse goes through: a click on it goes to
// the control beneath, so the focus moves where the user clicked. It goes
// away when the edit loses the focus, at the next key, or after a few
// seconds. The window's edits share one hint, its child "RefusalHint".
// Screen readers hear it as a notification, once for each refusal; a
// refused key or paste changes nothing in the edit, not even for a moment.

#ifndef QUILLON_UI_BOOT_TEXT_EDIT_H_
#define QUILLON_UI_BOOT_TEXT_EDIT_H_

#include <QClipboard>
#include <QLineEdit>
#include <QString>

class QLabel;
class QTimer;

namespace quillon {

class TBootTextValidator;

// `text` as one line: each run of line breaks (CR, LF or both) and tabs
// inside it becomes one space, as between two words (a copied table row
// has tabs between its cells); those at its ends are dropped, since a
// copied line often ends in one and a name or path must not gain a
// trailing space.
QString OneLine(const QString& text);

// The hint's text for a refused character.
QString RefusalText(char32_t refused);

class TBootTextEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TBootTextEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
#ifndef QT_NO_CONTEXTMENU
  void contextMenuEvent(QContextMenuEvent* event) override;
#endif

 private:
  void PasteFrom(QClipboard::Mode mode);
  // Inserts `text` in place of the selection as one step for Undo.
  void InsertAsOneStep(const QString& text);
  // Ends the current Undo step, keeping the cursor and the selection.
  void EndUndoStep();
  // Whether the validator takes `inserted` in place of the selection (or
  // at the cursor); a refusal is kept for ShowRefusal.
  bool Accepts(const QString& inserted) const;
  void ShowRefusal();
  void HideRefusal();

  TBootTextValidator* validator_;
  QLabel* hint_ = nullptr;  // the window's, found or made at a refusal
  QTimer* hintTimer_ = nullptr;
};

}  // namespace quillon

#endif  // QUILLON_UI_BOOT_TEXT_EDIT_H_
