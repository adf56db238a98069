/*
 * Adjusts Qt's scroll bar in three places and leaves the rest to the base classes. The style
 * answers two hints itself, painting adds a frame after the normal drawing, and the two horizontal
 * arrow keys are handled before the base class sees them.
 */
#include "ui/scroll_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionSlider>

namespace quillon {

int TStepScrollStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  if (hint == SH_ScrollBar_LeftClickAbsolutePosition ||
      hint == SH_ScrollBar_MiddleClickAbsolutePosition) {
    return 0;
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QStyleOptionSlider slider;
  initStyleOption(&slider);
  // Asks the style in use, so the frame follows the thumb wherever that style puts it.
  const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &slider,
                                              QStyle::SC_ScrollBarSlider, this);
  // A dotted frame inside the thumb: the styles' own focus frames are too
  // faint on a 17-pixel bar.
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  // A one-pixel pen draws one pixel past the width and height, so -3 leaves two clear pixels, as
  // +2 does.
  painter.drawRect(thumb.adjusted(2, 2, -3, -3));
}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    triggerAction(event->key() == Qt::Key_Left ? SliderSingleStepSub
                                               : SliderSingleStepAdd);
    event->accept();
    // Passing the key on would also step the bar the other way.
    return;
  }
  QScrollBar::keyPressEvent(event);
}

}  // namespace quillon
