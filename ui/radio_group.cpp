#include "ui/radio_group.h"

#include <QButtonGroup>

namespace quillon {

namespace {

// The text line height of the font the layout rule was made for.
constexpr int kTextLineHeight = 13;

}  // namespace

bool TRadioButton::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

TRadioGroup::TRadioGroup(const QString& objectName, const QString& caption,
                         const QStringList& items, int itemIndex,
                         QRect geometry, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(objectName);
  setGeometry(geometry);
  setAutoFillBackground(true);
  group_->setExclusive(true);

  const int count = int(items.size());
  const int room = geometry.height() - kTextLineHeight - 5;
  const int rowHeight = room / count;
  const int top = 14 + (room % count) / 2;
  for (int i = 0; i < count; ++i) {
    auto* button = new TRadioButton(items[i], this);
    button->setObjectName(objectName + "Button" + QString::number(i));
    button->setGeometry(8, top + i * rowHeight, geometry.width() - 10,
                        rowHeight);
    group_->addButton(button, i);
    buttons_.append(button);
  }
  // One tab stop per group, on its selected button; the arrow keys move
  // within the group. Qt itself would stop Tab on every button.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    buttons_.at(id)->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
  });
  for (QRadioButton* button : buttons_) button->setFocusPolicy(Qt::ClickFocus);
  SetItemIndex(itemIndex);
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) { buttons_.at(index)->setChecked(true); }

}  // namespace quillon
