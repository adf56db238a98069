// Work on the card, off the window's thread. A card can be slow, or stall
// for good (a reader that hangs, a driver that waits); the window must keep
// painting and answering the window system all the same, or the desktop
// takes it for dead. RunCardWork runs one piece of such work on a thread of
// its own while the window waits for it as it waits for a modal dialog: its
// event loop runs, it takes no input, and past kBusyDelayMs it shows that
// it is busy. What the work throws is thrown again on the window's thread,
// so that a command fails as if it had done the work itself.
//
// One piece of work at a time per window; the caller makes sure of it (no
// command starts while IsCardWorkRunning()).

#ifndef QUILLON_UI_CARD_WORK_H_
#define QUILLON_UI_CARD_WORK_H_

#include <functional>

class QLabel;
class QString;
class QWidget;

namespace quillon {

// How long work may run before the window shows it is busy: shorter work
// (a card that answers) shows nothing at all.
inline constexpr int kBusyDelayMs = 500;

// Runs `work` on another thread and returns once it has ended, rethrowing
// what it threw. Meanwhile `window` and its children take no mouse, key,
// wheel, touch, drag or context-menu input; past kBusyDelayMs the cursor
// is busy over the application and `busyLine` shows `busyText` (and is told
// to screen readers); both go when the work ends.
void RunCardWork(QWidget* window, QLabel* busyLine, const QString& busyText,
                 const std::function<void()>& work);

// True while RunCardWork runs for `window`.
bool IsCardWorkRunning(const QWidget* window);

}  // namespace quillon

#endif  // QUILLON_UI_CARD_WORK_H_
