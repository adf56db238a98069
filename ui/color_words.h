// A color in words, for screen readers: the swatches' description, which
// the color bars take as theirs too (see accessible_labels.h).

#ifndef QUILLON_UI_COLOR_WORDS_H_
#define QUILLON_UI_COLOR_WORDS_H_

class QColor;
class QString;

namespace quillon {

// `color` in the device's 0..31 channels (its 8-bit channels shifted right
// by 3), after a plain color word chosen by hue, saturation and
// brightness: "white: red 31, green 30, blue 31".
QString ColorDescription(const QColor& color);

}  // namespace quillon

#endif  // QUILLON_UI_COLOR_WORDS_H_
