// What a screen reader hears of the window. InstallAccessibility() puts the
// tool's own accessibility interfaces in front of Qt's:
//
// - Every line edit of the program (the form's and the file dialogs') gets
//   an interface whose text queries answer every boundary type at every
//   offset from 0 to the length, and whose text attributes are one run over
//   the whole text (font, colors, language). Qt 6.4's own loops forever on
//   a word or sentence query at the end of the text, and answers empty runs
//   that make screen readers drop the last character. Text put in by an
//   assistive technology goes through the edit's validator like typed text.
// - The buttons of a TRadioGroup say their position in the group ("4 of 9")
//   as their description, and are labelled by nothing: screen readers take
//   a radio button's label for its group's name, which they already speak
//   once, as the buttons' container.
// - A widget tied to a label with TieToLabel() is labelled by it and named
//   after it; a color bar is a slider (its value is a setting, not a scroll
//   position) that controls its swatch and is described by its color.
// - Labels in a message box expose their text with its language, which is
//   the box's locale.
// - SetAccessibleRole() replaces a widget's role (the main window is a
//   frame, the success box a dialog, the swatches images).
//
// The helpers store what they are told on the widgets themselves, and the
// interfaces read it when asked. SetAccessibleRole() is the exception for
// plain widgets: call it before the widget's first name, title or
// description, whose change events make its interface.

#ifndef QUILLON_UI_ACCESSIBILITY_H_
#define QUILLON_UI_ACCESSIBILITY_H_

#include <QAccessible>
#include <QLocale>

class QColor;
class QLabel;
class QLineEdit;
class QMessageBox;
class QScrollBar;
class QString;
class QWidget;

namespace quillon {

// Installs the factory once; later calls do nothing.
void InstallAccessibility();

// `widget` is labelled by `label` and named after it: the text of
// `section` (a label over several widgets), then the label's text, each
// without a trailing colon ("Text color Red"). The label gets the same
// name, so that a screen reader that reads the label for the widget reads
// all of it; screen readers read only one label per widget.
void TieToLabel(QWidget* widget, QLabel* label, QLabel* section = nullptr);

// `bar` sets one channel of the color that `swatch` shows; the swatch's
// description (its color) is the bar's too, and changes with it.
void DescribeColorBar(QScrollBar* bar, QWidget* swatch);

// Names a radio button after boot entry `entry` (1..8) and the name shown
// for it: "Lumo, entry 3". With an edit, the name follows its text.
void NameEntryButton(QWidget* button, int entry, const QString& name);
void NameEntryButton(QWidget* button, int entry, QLineEdit* nameEdit);

void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// The success box: a dialog named "Success" whatever its caption.
void MarkAsSuccess(QMessageBox* box);
// The error box: its text in `language`, its icon named.
void MarkAsError(QMessageBox* box, QLocale::Language language);

// A swatch's color in words, in the device's 0..31 channels (the swatch's
// 8-bit channels shifted right by 3), after a plain color word:
// "white: red 31, green 30, blue 31".
QString ColorDescription(const QColor& color);

// The piece of `text` that a screen reader asks for: the character, word,
// sentence or line at, before or after `offset` (0..length). Words run from
// the start of one word to the start of the next (a word and the spaces or
// punctuation after it). At the length there is no character, word or
// sentence (an empty piece there) but the line is the whole text. An offset
// outside 0..length gives an empty piece at -1; -1 stands for the length.
enum class TTextPiece { kBefore, kAt, kAfter };
QString TextPiece(const QString& text, QAccessible::TextBoundaryType boundary,
                  TTextPiece which, int offset, int* start, int* end);

}  // namespace quillon

#endif  // QUILLON_UI_ACCESSIBILITY_H_
