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
//                                   not; never takes the keyboard itself,
//                                   once any grab has been made
//   x_test_helper drop WINDOW-ID X Y FILE MS
//                                   drops FILE (as a file manager does, an
//                                   XDND drag of its file:// URI) on the
//                                   window at X,Y; succeeds (0) once the
//                                   window says it has finished with it,
//                                   fails (1) if not within MS milliseconds,
//                                   (3) if the window refuses the drop
//   x_test_helper owner SELECTION   prints the window that owns the
//                                   selection SELECTION (e.g. CLIPBOARD),
//                                   0x0 for none
//
// Binding before the program starts lets xdotool type a character that the
// keyboard map lacks without remapping a key on the fly, which races with
// the program reading the new map.
//
// A window answers a ping from its event loop, after the events that came
// before it: an answer says that the program is not stuck and that the
// input sent before the ping reached it ahead of any sent after.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  // A grab asked for with a time before the last grab began is refused
  // (GrabInvalidTime) when the keyboard is free, and AlreadyGrabbed when
  // another client holds it: the question cannot take the keyboard in the
  // moment a window manager asks for it, which would make the manager's
  // grab fail and its switch never start.
  constexpr Time kBeforeAnyGrab = 1;
  const int status = XGrabKeyboard(display, DefaultRootWindow(display), False,
                                   GrabModeAsync, GrabModeAsync, kBeforeAnyGrab);
  if (status == GrabSuccess) {
    XUngrabKeyboard(display, CurrentTime);
    return 1;
  }
  return status == AlreadyGrabbed ? 0 : 1;
}

// FILE as a file:// URI, its bytes outside the unreserved set escaped.
std::string FileUri(const char* file) {
  std::string uri = "file://";
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(file);
       *c != 0; ++c) {
    if (std::isalnum(*c) || std::strchr("-._~/", *c) != nullptr) {
      uri += static_cast<char>(*c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", *c);
      uri += escaped;
    }
  }
  return uri + "\r\n";
}

// Waits for the next event until `end`; false on the deadline.
bool NextEvent(Display* display, std::chrono::steady_clock::time_point end,
               XEvent* event) {
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
  XNextEvent(display, event);
  return true;
}

int Drop(Display* display, Window target, int x, int y, const char* file,
         long deadlineMs) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  const auto atom = [display](const char* name) {
    return XInternAtom(display, name, False);
  };
  const Atom aware = atom("XdndAware"), selection = atom("XdndSelection");
  const Atom uriList = atom("text/uri-list"), targets = atom("TARGETS");
  const Atom copy = atom("XdndActionCopy");
  const Window root = DefaultRootWindow(display);

  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &type,
                         &format, &count, &after, &data) != Success ||
      count == 0) {
    std::fprintf(stderr, "x_test_helper: window 0x%lx takes no drops\n",
                 target);
    if (data != nullptr) XFree(data);
    return 1;
  }
  const long version =
      std::min(5L, static_cast<long>(*reinterpret_cast<Atom*>(data)));
  XFree(data);

  // The drag's source: a window of its own that owns the drag's selection,
  // with a server time stamp taken from a change of one of its properties.
  const Window source =
      XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display, source, PropertyChangeMask);
  XChangeProperty(display, source, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("drag"), 4);
  Time time = CurrentTime;
  XEvent event;
  while (time == CurrentTime) {
    if (!NextEvent(display, end, &event)) return 1;
    if (event.type == PropertyNotify) time = event.xproperty.time;
  }
  XSetSelectionOwner(display, selection, source, time);

  const auto send = [&](const char* message, long l1, long l2, long l3,
                        long l4) {
    XEvent out{};
    out.xclient.type = ClientMessage;
    out.xclient.window = target;
    out.xclient.message_type = atom(message);
    out.xclient.format = 32;
    out.xclient.data.l[0] = static_cast<long>(source);
    out.xclient.data.l[1] = l1;
    out.xclient.data.l[2] = l2;
    out.xclient.data.l[3] = l3;
    out.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &out);
    XFlush(display);
  };
  int rootX = 0, rootY = 0;
  Window child = None;
  XTranslateCoordinates(display, target, root, x, y, &rootX, &rootY, &child);
  send("XdndEnter", version << 24, static_cast<long>(uriList), 0, 0);
  send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY,
       static_cast<long>(time), static_cast<long>(copy));

  const std::string uri = FileUri(file);
  bool dropped = false;
  while (NextEvent(display, end, &event)) {
    if (event.type == SelectionRequest &&
        event.xselectionrequest.selection == selection) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = request.property;
      if (request.target == uriList) {
        XChangeProperty(display, request.requestor, request.property, uriList,
                        8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()),
                        static_cast<int>(uri.size()));
      } else if (request.target == targets) {
        const Atom offered[2] = {targets, uriList};
        XChangeProperty(display, request.requestor, request.property, XA_ATOM,
                        32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
      } else {
        reply.xselection.property = None;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage &&
               static_cast<Window>(event.xclient.data.l[0]) == target) {
      if (event.xclient.message_type == atom("XdndStatus") && !dropped) {
        if ((event.xclient.data.l[1] & 1) == 0) {
          send("XdndLeave", 0, 0, 0, 0);
          std::fprintf(stderr, "x_test_helper: the window refused the drop\n");
          return 3;
        }
        send("XdndDrop", 0, static_cast<long>(time), 0, 0);
        dropped = true;
      } else if (event.xclient.message_type == atom("XdndFinished")) {
        return 0;
      }
    }
  }
  std::fprintf(stderr,
               "x_test_helper: window 0x%lx did not finish the drop within "
               "%ld ms\n",
               target, deadlineMs);
  return 1;
}

// A program that hands the selection over from a window of its own for each
// copy shows by a new owner that the copy has reached X.
int Owner(Display* display, const char* selection) {
  std::printf("0x%lx\n", XGetSelectionOwner(
                             display, XInternAtom(display, selection, False)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pinging = argc == 4 && std::strcmp(argv[1], "ping") == 0;
  const bool grab = argc == 2 && std::strcmp(argv[1], "grabbed") == 0;
  const bool dropping = argc == 7 && std::strcmp(argv[1], "drop") == 0;
  if (argc != 3 && !pinging && !grab && !dropping) {
    std::fprintf(stderr,
                 "usage: x_test_helper close WINDOW-ID | bind KEYSYM | "
                 "unbind KEYCODE | ping WINDOW-ID MS | grabbed | "
                 "drop WINDOW-ID X Y FILE MS | owner SELECTION\n");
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
  } else if (dropping) {
    status =
        Drop(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]),
             std::atoi(argv[4]), argv[5], std::strtol(argv[6], nullptr, 10));
  } else if (pinging) {
    status = Ping(display, std::strtoul(argv[2], nullptr, 0),
                  std::strtol(argv[3], nullptr, 10));
  } else if (std::strcmp(argv[1], "close") == 0) {
    status = Close(display, std::strtoul(argv[2], nullptr, 0));
  } else if (std::strcmp(argv[1], "bind") == 0) {
    status = Bind(display, argv[2]);
  } else if (std::strcmp(argv[1], "unbind") == 0) {
    status = Unbind(display, std::atoi(argv[2]));
  } else if (std::strcmp(argv[1], "owner") == 0) {
    status = Owner(display, argv[2]);
  }
  XCloseDisplay(display);  // flushes the requests
  return status;
}
