/*
 * Stores accessibility facts about widgets as dynamic properties and reads them back. Relations
 * are kept as object names, not pointers, and WidgetsNamed() looks them up in the widget's window
 * at each query. Names go directly to Qt's accessible name, while signal connections keep button
 * names and color descriptions current. On Windows an event filter also announces notifications as
 * they are shown.
 */
#include "ui/accessible_labels.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "ui/shape.h"

namespace quillon {

namespace {

constexpr char kLabelsProperty[] = "quillonAccessibleLabels";
constexpr char kControlsProperty[] = "quillonAccessibleControls";
constexpr char kRoleProperty[] = "quillonAccessibleRole";

// A name that is no longer found is skipped, and an unset property gives an empty list. Object
// names must be set before they are stored and be unique in the window, since findChild() returns
// just one match.
QList<QWidget*> WidgetsNamed(const QWidget* widget, const char* property) {
  QList<QWidget*> found;
  const QStringList names = widget->property(property).toStringList();
  for (const QString& name : names) {
    if (QWidget* other = widget->window()->findChild<QWidget*>(name)) {
      found << other;
    }
  }
  return found;
}

// Trims twice, since a space may stand before the colon: " Red : " becomes "Red :", then "Red ",
// then "Red". Just one colon is taken off.
QString WithoutTrailingColon(QString text) {
  text = text.trimmed();
  if (text.endsWith(u':')) text.chop(1);
  return text.trimmed();
}

#ifdef Q_OS_WIN
// Tells a notification's text when it is shown (not when its window
// comes back from the task bar).
class TNotificationAnnouncer : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous()) {
      if (QAccessibleInterface* iface =
              QAccessible::queryAccessibleInterface(watched)) {
        QAccessibleValueChangeEvent said(watched,
                                         iface->text(QAccessible::Name));
        QAccessible::updateAccessibility(&said);
      }
    }
    // The event is only watched; returning true would keep the widget from handling its own show.
    return false;
  }
};
#endif

// Entry 3 named " Lumo " becomes "Lumo, entry 3"; with an empty or blank name it is "Entry 3".
void SetEntryButtonName(QWidget* button, int entry, const QString& name) {
  const QString shown = name.trimmed();
  // Both at once: a second arg() would replace a "%2" of the name itself.
  button->setAccessibleName(
      shown.isEmpty()
          ? QObject::tr("Entry %1").arg(entry)
          : QObject::tr("%1, entry %2").arg(shown, QString::number(entry)));
}

}  // namespace

void TieToLabel(QWidget* widget, QLabel* label, QLabel* section) {
  QString name = WithoutTrailingColon(label->text());
  if (section != nullptr) {
    name = WithoutTrailingColon(section->text()) + u' ' + name;
  }
  // A label whose text already equals the name needs no override.
  if (name != label->text()) label->setAccessibleName(name);
  widget->setAccessibleName(name);
  // The label must have its object name by now, as StoredLabels() finds it by that alone.
  widget->setProperty(kLabelsProperty, QStringList{label->objectName()});
  // Qt's own label interface says label-for its buddy.
  label->setBuddy(widget);
}

void DescribeColorBar(QScrollBar* bar, TShape* swatch) {
  bar->setProperty(kControlsProperty, QStringList{swatch->objectName()});
  // Every bar of the swatch says so, the focused one for the screen
  // reader to speak, the others for the descriptions it keeps.
  QObject::connect(swatch, &TShape::BrushColorChanged, bar, [bar] {
    QAccessibleEvent event(bar, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  });
}

void NameEntryButton(QWidget* button, int entry, const QString& name) {
  SetEntryButtonName(button, entry, name);
}

void NameEntryButton(QWidget* button, int entry, QLineEdit* nameEdit) {
  // textChanged reports only later changes, so the present text is applied first. The button is
  // the connection's context, which ends the updates with it.
  SetEntryButtonName(button, entry, nameEdit->text());
  // setAccessibleName tells assistive technologies of the change.
  QObject::connect(nameEdit, &QLineEdit::textChanged, button,
                   [button, entry](const QString& text) {
                     SetEntryButtonName(button, entry, text);
                   });
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(kRoleProperty, int(role));
#ifdef Q_OS_WIN
  constexpr char kAnnouncer[] = "quillonNotificationAnnouncer";
  // A second call finds the first announcer by name and adds no other, which would speak each
  // notification twice. The announcer is the widget's child and is deleted with it.
  if (role == QAccessible::Notification &&
      !widget->findChild<QObject*>(kAnnouncer, Qt::FindDirectChildrenOnly)) {
    auto* announcer = new TNotificationAnnouncer(widget);
    announcer->setObjectName(kAnnouncer);
    widget->installEventFilter(announcer);
  }
#endif
}

void MarkAsSuccess(QMessageBox* box) {
  box->setAccessibleName(QObject::tr("Success"));
  SetAccessibleRole(box, QAccessible::Dialog);
}

void MarkAsError(QMessageBox* box, QLocale::Language language) {
  box->setLocale(QLocale(language));
  // The icon is a label inside Qt's message box, reachable only by the object name Qt gives it; if
  // none is found the icon just stays unnamed.
  if (auto* icon = box->findChild<QLabel*>("qt_msgboxex_icon_label")) {
    icon->setAccessibleName(QObject::tr("Error"));
  }
}

QList<QWidget*> StoredLabels(const QWidget* widget) {
  return WidgetsNamed(widget, kLabelsProperty);
}

QList<QWidget*> StoredControlled(const QWidget* widget) {
  return WidgetsNamed(widget, kControlsProperty);
}

// Tests the property, not the lookup, so it stays true when the swatch is gone and
// StoredControlled() is empty.
bool ControlsAnother(const QWidget* widget) {
  return widget->property(kControlsProperty).isValid();
}

std::optional<QAccessible::Role> StoredRole(const QWidget* widget) {
  const QVariant role = widget->property(kRoleProperty);
  // Validity tells an unset role from a stored role whose number is 0.
  if (!role.isValid()) return std::nullopt;
  return QAccessible::Role(role.toInt());
}

}  // namespace quillon
