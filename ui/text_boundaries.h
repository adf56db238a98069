// The piece of a text that a screen reader asks for: the character, word,
// sentence or line at, before or after an offset. Words run from the start
// of one word to the start of the next (a word and the spaces or
// punctuation after it). At the length there is no character, word or
// sentence (an empty piece there) but the line is the whole text: a line
// edit has one line and one paragraph. A pure function of the text, so
// that every text interface answers the same.

#ifndef QUILLON_UI_TEXT_BOUNDARIES_H_
#define QUILLON_UI_TEXT_BOUNDARIES_H_

#include <QAccessible>

class QString;

namespace quillon {

enum class TTextPiece { kBefore, kAt, kAfter };

// The piece of `text` of type `boundary` at, before or after `offset`
// (0..length; -1 stands for the length), with its range in `start` and
// `end`. An offset outside 0..length gives an empty piece at -1.
QString TextPiece(const QString& text, QAccessible::TextBoundaryType boundary,
                  TTextPiece which, int offset, int* start, int* end);

}  // namespace quillon

#endif  // QUILLON_UI_TEXT_BOUNDARIES_H_
