// Where a window goes on the screen. A window has a place of its own: the
// top-left corner of its frame, as QWidget::move() takes it. It keeps that
// place whenever the whole window, frame included, fits in the available
// area of the screen there (the work area, without panels or task bar).
// Where it does not (a screen scaled to 200 %, a small screen), the window
// moves the least distance that makes it fit; a window larger than the
// area goes to the area's top-left corner, so that its title bar and its
// first controls stay in reach.
//
// The frame is the window manager's: its size is known only once the
// window has been framed, so the window is placed when it is shown and
// again as the frame becomes known, until the frame has stood where it
// fits for a moment (a few answered moves at most). After that the window
// is the user's to move.

#ifndef QUILLON_UI_WINDOW_PLACEMENT_H_
#define QUILLON_UI_WINDOW_PLACEMENT_H_

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quillon {

// The top-left corner for a frame of `frame` size wanted at `wanted`,
// moved the least that puts it inside `available`.
QPoint FitFrame(QPoint wanted, QSize frame, QRect available);

// Moves the top-level `window` to `wanted` and keeps it on the screen there
// as above, from its first show on.
void PlaceWindow(QWidget* window, QPoint wanted);

}  // namespace quillon

#endif  // QUILLON_UI_WINDOW_PLACEMENT_H_
