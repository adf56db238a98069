// A plain filled rectangle with a one-pixel black outline: the color
// swatches. It takes no input and no focus. Screen readers see an image
// whose description says its color (ColorDescription).

#ifndef QUILLON_UI_SHAPE_H_
#define QUILLON_UI_SHAPE_H_

#include <QColor>
#include <QWidget>

namespace quillon {

class TShape : public QWidget {
  Q_OBJECT

 public:
  TShape(QColor brushColor, QWidget* parent);

  QColor BrushColor() const { return brushColor_; }
  // Emits BrushColorChanged() when `color` is new, once the description
  // says it.
  void SetBrushColor(QColor color);

 signals:
  void BrushColorChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor brushColor_;
};

}  // namespace quillon

#endif  // QUILLON_UI_SHAPE_H_
