#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QVariant>

#include <optional>

#include "ui/accessible_edit.h"
#include "ui/accessible_labels.h"
#include "ui/accessible_text.h"
#include "ui/radio_group.h"

namespace quillon {

namespace {

// Relations set by the helpers, and none guessed from signals or parents.
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> StoredRelations(
    const QWidget* widget, QAccessible::Relation match) {
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations;
  auto add = [&](const QList<QWidget*>& others,
                 QAccessible::Relation relation) {
    if (!(match & relation)) return;
    for (QWidget* other : others) {
      if (QAccessibleInterface* iface =
              QAccessible::queryAccessibleInterface(other)) {
        relations.append({iface, relation});
      }
    }
  };
  add(StoredLabels(widget), QAccessible::Label);
  add(StoredControlled(widget), QAccessible::Controlled);
  return relations;
}

// A widget whose children may overlap. Pointing (a screen reader's mouse
// review, touch exploration) finds the child drawn on top: the last shown
// one that holds the point, since a widget lists its children from bottom
// to top (raise() included). Qt's own takes the first, the one beneath:
// the radio rows under the edits, the outer group under the inner.
class TAccessibleContainer : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;

  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = childCount() - 1; i >= 0; --i) {
      QAccessibleInterface* kid = child(i);
      if (kid != nullptr && kid->isValid() && !kid->state().invisible &&
          kid->rect().contains(x, y)) {
        return kid;
      }
    }
    return nullptr;
  }
};

#ifdef Q_OS_WIN
constexpr bool kPositionInSetCarried = true;
#else
constexpr bool kPositionInSetCarried = false;
#endif

class TAccessibleRadioButton : public QAccessibleWidget {
 public:
  explicit TAccessibleRadioButton(QRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }

  // The position in the group is the description: screen readers do not
  // count it themselves unless told to. Windows' Qt (patched in
  // scripts/build-qt-windows.sh) gives it as UI Automation's PositionInSet
  // and SizeOfSet, which screen readers say: there a description would
  // say it twice.
  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) result = button()->text();
    if (t == QAccessible::Description && result.isEmpty() &&
        !kPositionInSetCarried) {
      if (auto* group = qobject_cast<TRadioGroup*>(button()->parentWidget())) {
        for (int i = 0; i < group->Count(); ++i) {
          if (group->Button(i) == button()) {
            result = QObject::tr("%1 of %2").arg(i + 1).arg(group->Count());
          }
        }
      }
    }
    return result;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    return state;
  }

  // A label tied to the button says so from its side alone (label-for).
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }

  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) names << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) {
      if (button()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

class TAccessibleRadioGroup : public TAccessibleContainer {
 public:
  explicit TAccessibleRadioGroup(TRadioGroup* group)
      : TAccessibleContainer(group, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) {
      result = static_cast<TRadioGroup*>(widget())->title();
    }
    return result;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return StoredRelations(widget(), match);
  }
};

// Any scroll bar; a color bar is a slider. Qt's own points a controller
// relation at whatever its signal is connected to, the window here.
class TAccessibleScrollBar : public QAccessibleWidget,
                             public QAccessibleValueInterface {
 public:
  explicit TAccessibleScrollBar(QScrollBar* bar)
      : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  QAccessible::Role role() const override {
    return ControlsAnother(widget()) ? QAccessible::Slider
                                     : QAccessible::ScrollBar;
  }

  QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // A color bar is described by its swatch, so that moving it says the
  // color it makes.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(bar()->value());
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Description && result.isEmpty()) {
      for (QWidget* swatch : StoredControlled(widget())) {
        result = swatch->accessibleDescription();
      }
    }
    return result;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return StoredRelations(widget(), match);
  }

  QVariant currentValue() const override { return bar()->value(); }
  void setCurrentValue(const QVariant& value) override {
    bar()->setValue(value.toInt());
  }
  QVariant maximumValue() const override { return bar()->maximum(); }
  QVariant minimumValue() const override { return bar()->minimum(); }
  QVariant minimumStepSize() const override { return bar()->singleStep(); }
};

// The box's role is read when asked, since the box makes itself known (its
// title) before the caller can mark it.
class TAccessibleMessageBox : public TAccessibleContainer {
 public:
  explicit TAccessibleMessageBox(QMessageBox* box)
      : TAccessibleContainer(box, QAccessible::AlertMessage) {}

  QAccessible::Role role() const override {
    return StoredRole(widget()).value_or(QAccessible::AlertMessage);
  }

  // A dialog's text is its description too: screen readers read a
  // dialog's labels only from three words up, and "Done." is one. An
  // alert's labels they read whole, so there it would be heard twice.
  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Value ||
        (t == QAccessible::Description && result.isEmpty() &&
         role() != QAccessible::AlertMessage)) {
      result = static_cast<QMessageBox*>(widget())->text();
    }
    return result;
  }
};

// A label of a message box: its text, in the box's language.
class TAccessibleMessageLabel : public TAccessibleText {
 public:
  explicit TAccessibleMessageLabel(QLabel* label)
      : TAccessibleText(label, QAccessible::StaticText) {}

  QLabel* label() const { return static_cast<QLabel*>(widget()); }

  using TAccessibleText::text;
  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if ((t == QAccessible::Name && result.isEmpty()) ||
        t == QAccessible::Value) {
      result = label()->text();
    }
    return result;
  }

 protected:
  QString Shown() const override { return label()->text(); }
  QString RunAttributes() const override {
    return "language:" + label()->locale().bcp47Name() + u';';
  }
};

// A label given a role of its own (the refusal hint, a notification) is
// named by its text, as a plain label is.
class TAccessibleRoleLabel : public QAccessibleWidget {
 public:
  TAccessibleRoleLabel(QLabel* label, QAccessible::Role role)
      : QAccessibleWidget(label, role) {}

  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) {
      result = static_cast<QLabel*>(widget())->text();
    }
    return result;
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    return new TAccessibleEdit(edit);
  }
  if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
    return new TAccessibleRadioGroup(group);
  }
  if (auto* button = qobject_cast<QRadioButton*>(widget);
      button != nullptr && qobject_cast<TRadioGroup*>(button->parentWidget())) {
    return new TAccessibleRadioButton(button);
  }
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
    return new TAccessibleScrollBar(bar);
  }
  if (auto* box = qobject_cast<QMessageBox*>(widget)) {
    return new TAccessibleMessageBox(box);
  }
  if (auto* label = qobject_cast<QLabel*>(widget);
      label != nullptr && qobject_cast<QMessageBox*>(label->window()) &&
      !label->text().isEmpty()) {
    return new TAccessibleMessageLabel(label);
  }
  if (const std::optional<QAccessible::Role> role = StoredRole(widget)) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      return new TAccessibleRoleLabel(label, *role);
    }
    return new TAccessibleContainer(widget, *role);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace quillon
