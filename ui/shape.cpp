/*
 * Paints a color swatch and keeps its accessible description in step with the color it holds.
 */
#include "ui/shape.h"

#include <QPainter>

#include "ui/accessible_labels.h"
#include "ui/color_words.h"

namespace quillon {

TShape::TShape(QColor brushColor, QWidget* parent)
    : QWidget(parent), brushColor_(brushColor) {
  // Qt no longer clears the background first, so paintEvent must fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetAccessibleRole(this, QAccessible::Graphic);
  setAccessibleDescription(ColorDescription(brushColor_));
}

void TShape::SetBrushColor(QColor color) {
  if (color == brushColor_) return;
  brushColor_ = color;
  // Tells screen readers of the change too.
  setAccessibleDescription(ColorDescription(brushColor_));
  update();
  emit BrushColorChanged();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), brushColor_);
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  // Without the -1 the right and bottom lines would fall outside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace quillon
