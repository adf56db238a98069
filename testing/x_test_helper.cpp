// Test helper for the end-to-end tests (with and without a window manager):
//
//   x_test_helper close WINDOW-ID   sends the window the WM_DELETE_WINDOW
//                                   request of a window manager's close button
//   x_test_helper bind KEYSYM       puts KEYSYM (e.g. "eacute") on a spare
//                                   keycode and prints that keycode
//   x_test_helper unbind KEYCODE    empties that keycode again
//
// Binding before the program starts lets xdotool type a character that the
// keyboard map lacks without remapping a key on the fly, which races with
// the program reading the new map.

#include <X11/Xlib.h>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: x_test_helper close WINDOW-ID | bind KEYSYM | unbind KEYCODE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_test_helper: cannot open display\n");
    return 1;
  }
  int status = 2;
  if (std::strcmp(argv[1], "close") == 0) {
    status = Close(display, std::strtoul(argv[2], nullptr, 0));
  } else if (std::strcmp(argv[1], "bind") == 0) {
    status = Bind(display, argv[2]);
  } else if (std::strcmp(argv[1], "unbind") == 0) {
    status = Unbind(display, std::atoi(argv[2]));
  }
  XCloseDisplay(display);  // flushes the requests
  return status;
}
