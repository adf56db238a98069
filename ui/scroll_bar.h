// The color bars: horizontal scroll bars that step by one for a click in
// their trough (TStepScrollStyle, which the form gives all six), whose
// arrow keys run the same way as every other key, and that mark their
// thumb while they have the focus.

#ifndef QUILLON_UI_SCROLL_BAR_H_
#define QUILLON_UI_SCROLL_BAR_H_

#include <QProxyStyle>
#include <QScrollBar>

class QKeyEvent;
class QPaintEvent;

namespace quillon {

// A scroll bar moves by one for a click in its trough, whatever the style's
// habit of jumping to the click.
class TStepScrollStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option,
                const QWidget* widget,
                QStyleHintReturn* returnData) const override;
};

// Qt's horizontal scroll bar runs its arrow keys backwards (its controls are
// inverted so that Up means "towards the minimum" on vertical bars); here
// Left lowers and Right raises, like every other key. It also marks its
// thumb when it has the focus, which Qt's styles do not, so that keyboard
// users can see which bar the keys move.
class TScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillon

#endif  // QUILLON_UI_SCROLL_BAR_H_
