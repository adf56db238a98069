// A captioned group of radio buttons laid out in one column, of which
// exactly one is always selected: the user can move the selection but never
// clear it. The rows share the group's height evenly, placed for a
// 13-pixel text line so that two groups of different heights line up row
// by row: each button starts 8 pixels inside the left edge and is 10 pixels
// narrower than the group; its height is (group height - 18) / count,
// rounded down, and the first button sits 14 pixels plus half the
// remainder below the group's top.
//
// The group paints its own background, so that siblings beneath it stay
// hidden where it covers them.

#ifndef QUILLON_UI_RADIO_GROUP_H_
#define QUILLON_UI_RADIO_GROUP_H_

#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

class QButtonGroup;

namespace quillon {

// A radio button that takes clicks on its whole area, not only on its
// circle and caption: most of the window's buttons have no caption.
class TRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override;
};

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // One button per caption; the buttons are named <objectName>Button<i>.
  TRadioGroup(const QString& objectName, const QString& caption,
              const QStringList& items, int itemIndex, QRect geometry,
              QWidget* parent);

  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const { return buttons_.at(index); }
  int Count() const { return int(buttons_.size()); }

 private:
  QButtonGroup* group_;
  QList<QRadioButton*> buttons_;
};

}  // namespace quillon

#endif  // QUILLON_UI_RADIO_GROUP_H_
