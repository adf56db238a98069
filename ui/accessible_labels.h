// What the window tells screen readers about its widgets beyond Qt's own:
// names taken from labels, the relations between a color bar and its
// swatch, roles, and how the message boxes present themselves.
//
// The helpers store what they are told on the widgets themselves, as
// object names of widgets in the same window (so that nothing dangles), and
// the interfaces of accessibility.h read it back when asked through the
// readers below. SetAccessibleRole() must come before the widget's first
// name, title or description, whose change events make its interface.

#ifndef QUILLON_UI_ACCESSIBLE_LABELS_H_
#define QUILLON_UI_ACCESSIBLE_LABELS_H_

#include <QAccessible>
#include <QList>
#include <QLocale>

#include <optional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QScrollBar;
class QString;
class QWidget;

namespace quillon {

class TShape;

// `widget` is labelled by `label` and named after it: the text of
// `section` (a label over several widgets), then the label's text, each
// without a trailing colon ("Text color Red"). The label gets the same
// name, so that a screen reader that reads the label for the widget reads
// all of it; screen readers read only one label per widget.
void TieToLabel(QWidget* widget, QLabel* label, QLabel* section = nullptr);

// `bar` sets one channel of the color that `swatch` shows: the bar is a
// slider (its value is a setting, not a scroll position) that controls
// the swatch, and the swatch's description (its color) is the bar's too,
// told to screen readers as the swatch changes, by each bar of the
// swatch.
void DescribeColorBar(QScrollBar* bar, TShape* swatch);

// Names a radio button after boot entry `entry` (1..8) and the name shown
// for it: "Lumo, entry 3". With an edit, the name follows its text.
void NameEntryButton(QWidget* button, int entry, const QString& name);
void NameEntryButton(QWidget* button, int entry, QLineEdit* nameEdit);

// Replaces a widget's role (the main window is a frame, the success box a
// dialog, the swatches images). A notification (the refusal hint, the busy
// line) is heard once each time it is shown: AT-SPI speaks a notification
// that shows, UI Automation hears nothing of a show, so on Windows its
// text also goes out as a value change, which Qt raises as UI
// Automation's notification event.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// The success box: a dialog named "Success" whatever its caption.
void MarkAsSuccess(QMessageBox* box);
// The error box: its text in `language`, its icon named.
void MarkAsError(QMessageBox* box, QLocale::Language language);

// What the helpers stored, for the interfaces: the label TieToLabel() gave
// `widget`, the swatch DescribeColorBar() gave it (both empty when none
// or no longer in the window), whether it was given a swatch at all, and
// the role SetAccessibleRole() gave it.
QList<QWidget*> StoredLabels(const QWidget* widget);
QList<QWidget*> StoredControlled(const QWidget* widget);
bool ControlsAnother(const QWidget* widget);
std::optional<QAccessible::Role> StoredRole(const QWidget* widget);

}  // namespace quillon

#endif  // QUILLON_UI_ACCESSIBLE_LABELS_H_
