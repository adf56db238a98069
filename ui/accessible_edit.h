// The accessibility interface of every line edit in the program, the
// form's and the file dialogs'. Qt 6.4's own loops forever on a word or
// sentence query at the end of the text, and answers empty attribute runs
// that make screen readers drop the last character; this one answers every
// query (TAccessibleText) on the text the edit shows (nothing of a
// password), with one run of font, colors and language. Text put in by an
// assistive technology goes through the edit's validator like typed text,
// and a read-only edit offers no editing at all.

#ifndef QUILLON_UI_ACCESSIBLE_EDIT_H_
#define QUILLON_UI_ACCESSIBLE_EDIT_H_

#include <QAccessible>

#include "ui/accessible_text.h"

class QLineEdit;

namespace quillon {

class TAccessibleEdit : public TAccessibleText,
                        public QAccessibleEditableTextInterface {
 public:
  explicit TAccessibleEdit(QLineEdit* edit);

  QLineEdit* edit() const;

  void* interface_cast(QAccessible::InterfaceType type) override;

  using TAccessibleText::text;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QAccessible::State state() const override;

  // QAccessibleTextInterface: the edit's selection, cursor and geometry.
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start, int end) override;

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start, int end, const QString& text) override;

 protected:
  QString Shown() const override;
  QString RunAttributes() const override;

 private:
  int Clamp(int offset) const;
  QRect CursorRect() const;
};

}  // namespace quillon

#endif  // QUILLON_UI_ACCESSIBLE_EDIT_H_
