/*
 * Serves the text queries of screen readers from two answers a subclass gives, Shown() and
 * RunAttributes(). Shown() is asked again at each query, so the results follow the widget with
 * nothing to refresh. Range and attribute queries are bounded by helpers here, while the boundary
 * queries pass the text and offset on to TextPiece(). The cursor, selection and geometry methods
 * are neutral defaults.
 */
#include "ui/accessible_text.h"

#include <QPoint>
#include <QRect>

#include <algorithm>

#include "ui/text_boundaries.h"

namespace quillon {

namespace {

// The characters from `start` to `end` (-1: the end), clamped to `text`.
QString TextRange(const QString& text, int start, int end) {
  const int length = int(text.size());
  start = std::clamp(start, 0, length);
  end = end < 0 ? length : std::clamp(end, start, length);
  return text.mid(start, end - start);
}

// Text with one font, color and language throughout has one attribute
// run, from 0 to `length`, whatever the offset in it (-1: the end). False
// for an offset outside the text, where there is none.
bool WholeTextRun(int length, int offset, int* start, int* end) {
  // Replaced before the range check, which would refuse -1. The length itself is a valid offset,
  // so a query at a cursor behind the last character still gets the run: for length 5, offsets 0
  // to 5 give 0 and 5, while 6 gives -1 and -1. Empty text has the run 0 to 0.
  if (offset == -1) offset = length;
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return false;
  }
  *start = 0;
  *end = length;
  return true;
}

}  // namespace

TAccessibleText::TAccessibleText(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

void* TAccessibleText::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    // The caller turns the void pointer back into this interface type, so it must hold the address
    // of that base, which differs from `this` under multiple inheritance.
    return static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString TAccessibleText::text(int start, int end) const {
  return TextRange(Shown(), start, end);
}

QString TAccessibleText::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* start,
    int* end) const {
  return TextPiece(Shown(), boundary, TTextPiece::kBefore, offset, start, end);
}

QString TAccessibleText::textAfterOffset(int offset,
                                         QAccessible::TextBoundaryType boundary,
                                         int* start, int* end) const {
  return TextPiece(Shown(), boundary, TTextPiece::kAfter, offset, start, end);
}

QString TAccessibleText::textAtOffset(int offset,
                                      QAccessible::TextBoundaryType boundary,
                                      int* start, int* end) const {
  return TextPiece(Shown(), boundary, TTextPiece::kAt, offset, start, end);
}

int TAccessibleText::characterCount() const { return int(Shown().size()); }

QString TAccessibleText::attributes(int offset, int* start, int* end) const {
  // start and end are filled in on both paths; outside the text the subclass is not asked.
  if (!WholeTextRun(characterCount(), offset, start, end)) return QString();
  return RunAttributes();
}

void TAccessibleText::selection(int, int* start, int* end) const {
  *start = *end = 0;
}
int TAccessibleText::selectionCount() const { return 0; }
void TAccessibleText::addSelection(int, int) {}
void TAccessibleText::removeSelection(int) {}
void TAccessibleText::setSelection(int, int, int) {}
int TAccessibleText::cursorPosition() const { return 0; }
void TAccessibleText::setCursorPosition(int) {}
QRect TAccessibleText::characterRect(int) const { return QRect(); }
// -1 says that no character lies at the point, as 0 would mean the first one.
int TAccessibleText::offsetAtPoint(const QPoint&) const { return -1; }
void TAccessibleText::scrollToSubstring(int, int) {}

}  // namespace quillon
