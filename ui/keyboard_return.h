// The keyboard back to a window once a modal dialog or box shown over it
// has closed. The window system should give it back by itself; Wine under
// a window manager (openbox) does not after its own file dialogs, and
// leaves the window without the keyboard until the user clicks it.

#ifndef QUILLON_UI_KEYBOARD_RETURN_H_
#define QUILLON_UI_KEYBOARD_RETURN_H_

#include <QWidget>

namespace quillon {

// Activates the top-level window of `widget` when it is shown (on Windows
// this is SetForegroundWindow and SetFocus on it). Null does nothing.
inline void ReturnKeyboardTo(QWidget* widget) {
  if (widget == nullptr) return;
  QWidget* window = widget->window();
  if (window->isVisible()) window->activateWindow();
}

}  // namespace quillon

#endif  // QUILLON_UI_KEYBOARD_RETURN_H_
