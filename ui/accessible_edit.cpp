/*
 * Answers accessibility queries about a QLineEdit straight from the widget and keeps no copy of
 * its text, cursor or selection. Reads go through Shown(), which decides by echo mode what may be
 * told, and cursor and selection offsets are clamped to that same text. Setting the value,
 * inserting and deleting all end in replaceText(), the one place that checks the read-only flag
 * and the validator. Geometry starts from the cursor's rectangle, and offsetAtPoint() uses
 * characterRect() to correct its first guess.
 */
#include "ui/accessible_edit.h"

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QValidator>

#include <algorithm>

namespace quillon {

namespace {

// Attribute values may hold neither of the separators of their list.
QString WithoutSeparators(QString value) {
  return value.remove(u':').remove(u';');
}

}  // namespace

TAccessibleEdit::TAccessibleEdit(QLineEdit* edit)
    : TAccessibleText(edit, QAccessible::EditableText) {}

QLineEdit* TAccessibleEdit::edit() const {
  return static_cast<QLineEdit*>(widget());
}

void* TAccessibleEdit::interface_cast(QAccessible::InterfaceType type) {
  // Decided anew at each query, so switching the edit to or from read-only needs no new interface
  // object.
  if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly()) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return TAccessibleText::interface_cast(type);
}

QString TAccessibleEdit::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return Shown();
  QString result = QAccessibleWidget::text(t);
  // The placeholder stands in only when neither an accessible name nor a label gives one.
  if (t == QAccessible::Name && result.isEmpty()) {
    result = edit()->placeholderText();
  }
  return result;
}

void TAccessibleEdit::setText(QAccessible::Text t, const QString& text) {
  if (t != QAccessible::Value) {
    QAccessibleWidget::setText(t, text);
    return;
  }
  replaceText(0, characterCount(), text);
}

QAccessible::State TAccessibleEdit::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = !edit()->isReadOnly();
  state.readOnly = edit()->isReadOnly();
  state.selectableText = true;
  state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
  return state;
}

void TAccessibleEdit::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  if (index != 0 || !edit()->hasSelectedText()) return;
  *start = edit()->selectionStart();
  *end = *start + edit()->selectionLength();
}

int TAccessibleEdit::selectionCount() const {
  return edit()->hasSelectedText() ? 1 : 0;
}

void TAccessibleEdit::addSelection(int start, int end) {
  setSelection(0, start, end);
}

void TAccessibleEdit::removeSelection(int index) {
  if (index == 0) edit()->deselect();
}

// An end before the start gives a negative length, which QLineEdit takes as a selection to the
// left: 5 and 2 become start 5, length -3, and select characters 2 to 4. A line edit has one
// selection, so indexes other than 0 are ignored.
void TAccessibleEdit::setSelection(int index, int start, int end) {
  if (index != 0) return;
  start = Clamp(start);
  end = Clamp(end);
  edit()->setSelection(start, end - start);
}

int TAccessibleEdit::cursorPosition() const { return edit()->cursorPosition(); }

void TAccessibleEdit::setCursorPosition(int position) {
  edit()->setCursorPosition(Clamp(position));
}

QRect TAccessibleEdit::characterRect(int offset) const {
  const QString shown = Shown();
  if (offset < 0 || offset >= shown.size()) return QRect();
  // Measured from the cursor, which knows where the text is scrolled to.
  const QFontMetrics metrics = edit()->fontMetrics();
  const int cursor = std::min<int>(edit()->cursorPosition(), shown.size());
  const QRect cursorRect = CursorRect();
  // The widths of the text before the character and before the cursor differ by their distance.
  // With characters 8 pixels wide, the cursor at 5 and x 43, offset 2 lies at 43 + 16 - 40 = 19.
  const int x = cursorRect.center().x() +
                metrics.horizontalAdvance(shown.left(offset)) -
                metrics.horizontalAdvance(shown.left(cursor));
  const QRect local(x, cursorRect.top(),
                    metrics.horizontalAdvance(shown.mid(offset, 1)),
                    cursorRect.height());
  return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

// Takes and returns what assistive technologies use, screen coordinates and a character offset,
// with -1 for a point outside the edit. A hit on the right half of character 3 gives cursor
// position 4, whose rectangle misses the point, so the answer is 3. Past the last character the
// rectangle is empty, which leads back to the last character.
int TAccessibleEdit::offsetAtPoint(const QPoint& point) const {
  const QPoint local = edit()->mapFromGlobal(point);
  if (!edit()->rect().contains(local)) return -1;
  const int position = edit()->cursorPositionAt(local);
  // The nearest cursor position may be the end of the character hit.
  if (position > 0 && !characterRect(position).contains(point)) {
    return position - 1;
  }
  return position;
}

void TAccessibleEdit::scrollToSubstring(int start, int end) {
  // The start is set last, so the cursor stays there, and a line edit keeps its cursor in view.
  edit()->setCursorPosition(Clamp(end));
  edit()->setCursorPosition(Clamp(start));
}

void TAccessibleEdit::deleteText(int start, int end) {
  replaceText(start, end, {});
}

void TAccessibleEdit::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

void TAccessibleEdit::replaceText(int start, int end, const QString& text) {
  // Needed although interface_cast() withholds the interface: setText() comes here too, and a
  // caller may hold a pointer from before the edit became read-only.
  if (edit()->isReadOnly()) return;
  QString changed = edit()->text();
  start = std::clamp(start, 0, int(changed.size()));
  end = std::clamp(end, start, int(changed.size()));
  // The offsets count in the edit's real text, not in Shown(). Replacing 1 to 3 of "Lumo" by "i"
  // gives "Lio" with the cursor at 2, just after the new text.
  changed.replace(start, end - start, text);
  int cursor = start + int(text.size());
  // What the user could not type, an assistive technology cannot put in.
  if (const QValidator* validator = edit()->validator()) {
    // validate() takes both arguments by reference and may change them, so what is set below is
    // the validator's version. Intermediate input passes, as it does while typing.
    if (validator->validate(changed, cursor) == QValidator::Invalid) return;
  }
  edit()->setText(changed);
  // After setText(), which moves the cursor to the end. Clamped because the validator may have
  // shortened the text.
  edit()->setCursorPosition(std::clamp(cursor, 0, int(changed.size())));
}

QString TAccessibleEdit::Shown() const {
  switch (edit()->echoMode()) {
    case QLineEdit::Normal:
      return edit()->text();
    // NoEcho hides even the length: the text is empty and characterCount() is 0.
    case QLineEdit::NoEcho:
      return QString();
    default:
      return edit()->displayText();
  }
}

QString TAccessibleEdit::RunAttributes() const {
  // QFontInfo tells the font really in use, which may differ from the one requested.
  const QFontInfo font(edit()->font());
  const QPalette& palette = edit()->palette();
  auto rgb = [](const QColor& c) {
    return QString("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
  };
  QStringList attributes{
      "font-family:" + WithoutSeparators(font.family()),
      QString("font-size:%1pt").arg(font.pointSizeF()),
      QString("font-style:") + (font.italic() ? "italic" : "normal"),
      QString("font-weight:") + (font.bold() ? "bold" : "normal"),
      "color:" + rgb(palette.color(QPalette::Text)),
      "background-color:" + rgb(palette.color(QPalette::Base)),
      "language:" + edit()->locale().bcp47Name(),
  };
  return attributes.join(u';') + u';';
}

int TAccessibleEdit::Clamp(int offset) const {
  return std::clamp(offset, 0, characterCount());
}

QRect TAccessibleEdit::CursorRect() const {
  // cursorRect() is protected; a member pointer reaches it without a cast.
  struct TAccess : QLineEdit {
    static QRect Of(const QLineEdit* edit) {
      // cursorRect() is declared in QLineEdit, so this pointer has QLineEdit's member type and
      // works on any edit. Naming it through TAccess is what makes the protected access legal.
      return (edit->*(&TAccess::cursorRect))();
    }
  };
  return TAccess::Of(edit());
}

}  // namespace quillon
