// What a screen reader hears of the window. InstallAccessibility() puts the
// tool's own accessibility interfaces in front of Qt's:
//
// - Every line edit of the program (the form's and the file dialogs') gets
//   TAccessibleEdit (accessible_edit.h).
// - The buttons of a TRadioGroup say their position in the group ("4 of 9")
//   as their description (on Windows, where Qt gives it as UI Automation's
//   PositionInSet and SizeOfSet, no description), and are labelled by
//   nothing: screen readers take a radio button's label for its group's
//   name, which they already speak once, as the buttons' container.
// - A widget tied to a label, and a color bar tied to its swatch, with the
//   helpers of accessible_labels.h, has the relations and the description
//   that they stored, and no relation guessed from signals or parents; a
//   color bar is a slider.
// - Labels in a message box expose their text with its language, which is
//   the box's locale.
// - A widget given a role by SetAccessibleRole() has that role.
// - Pointing (childAt) finds what the window draws on top: in the window,
//   a radio group and a message box, the last shown child at the point,
//   so the edits over the radio rows, and the inner group over the outer.

#ifndef QUILLON_UI_ACCESSIBILITY_H_
#define QUILLON_UI_ACCESSIBILITY_H_

namespace quillon {

// Installs the factory once; later calls do nothing.
void InstallAccessibility();

}  // namespace quillon

#endif  // QUILLON_UI_ACCESSIBILITY_H_
