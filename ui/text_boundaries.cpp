#include "ui/text_boundaries.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace quillon {

namespace {

// The starts of the pieces of `text` of one boundary type, ascending, the
// first at 0; none for an empty text.
std::vector<int> PieceStarts(const QString& text,
                             QAccessible::TextBoundaryType boundary) {
  const int length = int(text.size());
  std::vector<int> starts;
  if (length == 0) return starts;
  starts.push_back(0);
  QTextBoundaryFinder::BoundaryType type;
  switch (boundary) {
    case QAccessible::CharBoundary:
      type = QTextBoundaryFinder::Grapheme;
      break;
    case QAccessible::WordBoundary:
      type = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      type = QTextBoundaryFinder::Sentence;
      break;
    default:
      // A line edit has one line and one paragraph.
      return starts;
  }
  QTextBoundaryFinder finder(type, text);
  // Each step moves forward or ends at -1; the count bounds it regardless.
  for (int steps = 0; steps <= length; ++steps) {
    const int position = int(finder.toNextBoundary());
    if (position <= starts.back() || position >= length) break;
    const bool startsWord =
        finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
    if (type != QTextBoundaryFinder::Word || startsWord) {
      starts.push_back(position);
    }
  }
  return starts;
}

}  // namespace

QString TextPiece(const QString& text, QAccessible::TextBoundaryType boundary,
                  TTextPiece which, int offset, int* start, int* end) {
  const int length = int(text.size());
  if (offset == -1) offset = length;
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return QString();
  }
  const std::vector<int> starts = PieceStarts(text, boundary);
  const int count = int(starts.size());
  const bool whole = boundary != QAccessible::CharBoundary &&
                     boundary != QAccessible::WordBoundary &&
                     boundary != QAccessible::SentenceBoundary;
  // The piece holding `offset`; at the length, the empty one past the last,
  // except for a line, which the cursor at its end is still on.
  int index = count;
  if (offset < length || (whole && count > 0)) {
    index = int(std::upper_bound(starts.begin(), starts.end(), offset) -
                starts.begin()) -
            1;
  }
  if (which == TTextPiece::kBefore) --index;
  if (which == TTextPiece::kAfter) ++index;
  if (index < 0) {
    *start = *end = 0;
    return QString();
  }
  if (index >= count) {
    *start = *end = length;
    return QString();
  }
  *start = starts[index];
  *end = index + 1 < count ? starts[index + 1] : length;
  return text.mid(*start, *end - *start);
}

}  // namespace quillon
