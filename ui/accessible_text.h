// The one base of the window's two text interfaces, the line edits' and
// the message box labels': it answers the text queries of screen readers
// from the text a subclass says is shown. Every boundary type is answered
// at every offset from 0 to the length (TextPiece), a range is clamped to
// the text, and the text attributes are one run over the whole text, since
// the font, colors and language are the same throughout.
//
// As it stands the text can be read but not selected, moved through or
// located on screen; a subclass whose widget has a cursor and a selection
// overrides those queries.

#ifndef QUILLON_UI_ACCESSIBLE_TEXT_H_
#define QUILLON_UI_ACCESSIBLE_TEXT_H_

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class QPoint;
class QRect;
class QWidget;

namespace quillon {

class TAccessibleText : public QAccessibleWidget,
                        public QAccessibleTextInterface {
 public:
  TAccessibleText(QWidget* widget, QAccessible::Role role);

  void* interface_cast(QAccessible::InterfaceType type) override;

  using QAccessibleWidget::text;
  QString text(int start, int end) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                           int* start, int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                          int* start, int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                       int* start, int* end) const override;
  int characterCount() const override;
  QString attributes(int offset, int* start, int* end) const override;

  // No selection, no cursor, no geometry.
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

 protected:
  // The text as a screen reader may have it.
  virtual QString Shown() const = 0;
  // The attributes of the one run, as "name:value;" pairs.
  virtual QString RunAttributes() const = 0;
};

}  // namespace quillon

#endif  // QUILLON_UI_ACCESSIBLE_TEXT_H_
