// The icon the window shows in its title bar and the desktop's task bar and
// window switcher: the PNG sizes that the program embeds under ":/icons"
// (":/icons/SIZExSIZE/NAME.png"). The desktop's menu and launchers take the
// icon from the installed theme instead, by the desktop entry's name.
//
// The window system asks for every size the window has, once, when the
// window is first shown. On Windows each size is read from its file only
// then. Elsewhere building the icon starts decoding every size, as PNG
// (without asking the image-format plugins), on a worker of
// QThreadPool::globalInstance(), while the window is built; the icon's
// first use waits for it.

#ifndef QUILLON_UI_WINDOW_ICON_H_
#define QUILLON_UI_WINDOW_ICON_H_

#include <QIcon>

#include <functional>

namespace quillon {

// The embedded sizes as one icon; a null icon when the program has none.
QIcon WindowIcon();

#ifndef _WIN32
// The same, with `before` (if any) run on the worker before the sizes are
// decoded and `then` (if any) once they are: start-up work of the same
// kind on one thread rather than two.
QIcon WindowIcon(std::function<void()> before, std::function<void()> then);
#endif

}  // namespace quillon

#endif  // QUILLON_UI_WINDOW_ICON_H_
