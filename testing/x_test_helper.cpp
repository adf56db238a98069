// Test helper for the end-to-end tests (with and without a window manager):
//
//   x_test_helper close WINDOW-ID   sends the window the WM_DELETE_WINDOW
//                                   request of a window manager's close button
//   x_test_helper bind KEYSYM       puts KEYSYM (e.g. "eacute") on a spare
//                                   keycode and prints that keycode
//   x_test_helper unbind KEYCODE    empties that keycode again
//   x_test_helper ping WINDOW-ID MS sends the window a _NET_WM_PING and waits
//                                   up to MS milliseconds for its answer on
//                                   the root window; prints the round trip
//                                   in ms; fails (1) without an answer
//   x_test_helper grabbed           succeeds if another client holds the
//                                   keyboard (a window manager switching
//                                   windows while Alt is down), fails (1) if
//                                   not
//
// Binding before the program starts lets xdotool type a character that the
// keyboard map lacks without remapping a key on the fly, which races with
// the program reading the new map.
//
// A window answers a ping from its event loop, after the events that came
// before it: an answer says that the program is not stuck and that the
// input sent before the ping reached it ahead of any sent after.

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
    std::fprintf(stderr, "x_test_helper: XSendEvent failed\n");
    return 1;
  }
  return 0;
}

int Bind(Display* display, const char* name) {
  const KeySym symbol = XStringToKeysym(name);
  if (symbol == NoSymbol) {
    std::fprintf(stderr, "x_test_helper: unknown keysym %s\n", name);
    return 1;
  }
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(display, first, last - first + 1, &perCode);
  // The lowest free keycode: Wine hands out its spare virtual keys in
  // keycode order and has none left for the top of the range.
  int spare = 0;
  for (int code = first; code <= last && spare == 0; ++code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) {
      if (map[(code - first) * perCode + i] != NoSymbol) empty = false;
    }
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) {
    std::fprintf(stderr, "x_test_helper: no spare keycode\n");
    return 1;
  }
  KeySym symbols[2] = {symbol, symbol};
  XChangeKeyboardMapping(display, spare, 2, symbols, 1);
  std::printf("%d\n", spare);
  return 0;
}

int Unbind(Display* display, int code) {
  KeySym symbols[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(display, code, 2, symbols, 1);
  return 0;
}

// The ping's own stamp, echoed in the answer: answers to other pings (a
// second helper, a window manager's) are told apart by it.
long Stamp() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<long>(
      (std::chrono::duration_cast<std::chrono::microseconds>(now).count() ^
       (static_cast<long>(::getpid()) << 20)) &
      0x7fffffff);
}

int Ping(Display* display, Window window, long deadlineMs) {
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  // Qt answers with StructureNotify, Wine with SubstructureNotify (and
  // both with SubstructureRedirect, which a window manager holds).
  XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
  const long stamp = Stamp();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  const auto start = std::chrono::steady_clock::now();
  if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
    std::fprintf(stderr, "x_test_helper: XSendEvent failed\n");
    return 1;
  }
  XSync(display, False);
  const auto end = start + std::chrono::milliseconds(deadlineMs);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent answer;
      XNextEvent(display, &answer);
      if (answer.type == ClientMessage &&
          answer.xclient.message_type == protocols &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping &&
          answer.xclient.data.l[1] == stamp &&
          static_cast<Window>(answer.xclient.data.l[2]) == window) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("%lld\n", static_cast<long long>(ms.count()));
        return 0;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
  std::fprintf(
      stderr,
      "x_test_helper: window 0x%lx did not answer a ping within %ld ms\n",
      window, deadlineMs);
  return 1;
}

int Grabbed(Display* display) {
  const int status = XGrabKeyboard(display, DefaultRootWindow(display), False,
                                   GrabModeAsync, GrabModeAsync, CurrentTime);
  if (status == GrabSuccess) {
    XUngrabKeyboard(display, CurrentTime);
    return 1;
  }
  return status == AlreadyGrabbed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pinging = argc == 4 && std::strcmp(argv[1], "ping") == 0;
  const bool grab = argc == 2 && std::strcmp(argv[1], "grabbed") == 0;
  if (argc != 3 && !pinging && !grab) {
    std::fprintf(stderr,
                 "usage: x_test_helper close WINDOW-ID | bind KEYSYM | "
                 "unbind KEYCODE | ping WINDOW-ID MS | grabbed\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_test_helper: cannot open display\n");
    return 1;
  }
  int status = 2;
  if (grab) {
    status = Grabbed(display);
  } else if (pinging) {
    status = Ping(display, std::strtoul(argv[2], nullptr, 0),
                  std::strtol(argv[3], nullptr, 10));
  } else if (std::strcmp(argv[1], "close") == 0) {
    status = Close(display, std::strtoul(argv[2], nullptr, 0));
  } else if (std::strcmp(argv[1], "bind") == 0) {
    status = Bind(display, argv[2]);
  } else if (std::strcmp(argv[1], "unbind") == 0) {
    status = Unbind(display, std::atoi(argv[2]));
  }
  XCloseDisplay(display);  // flushes the requests
  return status;
}
