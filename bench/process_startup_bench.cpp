// Start-up of whole programs as a user meets it: each start is a process
// exec'd afresh, timed from just before the exec to its top-level window
// being mapped and to the window's first full paint, both seen from the X
// server's side by another client (this one), so that the programs run
// unchanged, installed binary included. Its peak memory is the process's
// whole-life peak resident set (wait4's ru_maxrss), the window closed as a
// window manager's close button does (WM_DELETE_WINDOW) once painted;
// VmHWM at the paint is printed beside it.
//
//   process_startup_bench ROUNDS LABEL=PROGRAM...
//
// Each round starts each PROGRAM once, in an order that turns round from
// one round to the next, after one warm-up start of each (disk cache, font
// cache). It prints the medians of each, and for every PROGRAM the medians
// of its ratios, paired round by round, to each PROGRAM listed before it
// (so the floor goes first), with their middle half. Needs DISPLAY: an X
// server with the DAMAGE extension and no window manager (Xvfb), which
// process_startup_bench.sh provides. Not a test.
//
// The paint is seen through DAMAGE: a window made by the program gets a
// damage object as soon as it is created, and once it is mapped the
// rectangles drawn into it are added up until they cover it whole. Qt's
// windows have no background of the server's, so the first drawing there
// is the program's own.

// Xproto.h first: the DAMAGE protocol header builds on its types.
// clang-format off
#include <X11/Xproto.h>
#include <X11/extensions/damageproto.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec) / 1e6;
}

xcb_extension_t damageExtension = {"DAMAGE", 0};

// What X says, and the DAMAGE requests, which libxcb sends for us from
// the protocol's own layout (xcb's binding of the extension is not needed
// for two requests).
class TXServer {
 public:
  bool Connect() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(connection_, &damageExtension);
    if (damage == nullptr || !damage->present) {
      std::fprintf(stderr, "process_startup_bench: no DAMAGE extension\n");
      return false;
    }
    damageEvent_ = damage->first_event + XDamageNotify;
    xDamageQueryVersionReq version{};
    version.length = sz_xDamageQueryVersionReq / 4;
    version.majorVersion = 1;
    version.minorVersion = 1;
    const unsigned sequence = Send(X_DamageQueryVersion, &version,
                                   sizeof version, XCB_REQUEST_CHECKED, false);
    xcb_generic_error_t* error = nullptr;
    free(xcb_wait_for_reply(connection_, sequence, &error));
    if (error != nullptr) {
      free(error);
      return false;
    }
    // The top-level windows' births and maps.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    xcb_flush(connection_);
    return true;
  }

  ~TXServer() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  int Fd() const { return xcb_get_file_descriptor(connection_); }
  xcb_generic_event_t* Poll() { return xcb_poll_for_event(connection_); }
  uint8_t DamageEvent() const { return damageEvent_; }
  xcb_window_t Root() const { return root_; }

  void WatchDamage(xcb_window_t window) {
    xDamageCreateReq create{};
    create.length = sz_xDamageCreateReq / 4;
    create.damage = xcb_generate_id(connection_);
    create.drawable = window;
    create.level = XDamageReportRawRectangles;
    Send(X_DamageCreate, &create, sizeof create, 0, true);
    xcb_flush(connection_);
  }

  // The window's size; false if it is gone.
  bool Size(xcb_window_t window, int* width, int* height) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        connection_, xcb_get_geometry(connection_, window), nullptr);
    if (geometry == nullptr) return false;
    *width = geometry->width;
    *height = geometry->height;
    free(geometry);
    return true;
  }

  // What a window manager's close button sends.
  void Close(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = deleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

 private:
  unsigned Send(uint8_t opcode, void* request, size_t size, int flags,
                bool isVoid) {
    iovec parts[4];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_protocol_request_t header{};
    header.count = 2;
    header.ext = &damageExtension;
    header.opcode = opcode;
    header.isvoid = isVoid ? 1 : 0;
    return xcb_send_request(connection_, flags, parts + 2, &header);
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)),
                        name),
        nullptr);
    const xcb_atom_t atom =
        reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageEvent_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t deleteWindow_ = 0;
};

// The peak resident set of process `pid` so far, in kB; -1 when unknown.
long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct TStart {
  double mappedMs = -1;
  double paintedMs = -1;
  long paintKb = -1;  // VmHWM at the paint
  long peakKb = -1;   // ru_maxrss of the whole run
};

// Starts `program` with no argument and follows it to its window's first
// full paint, closes the window and waits for the process's end. False
// (and a message) if it failed or took over 60 s.
bool OneStart(TXServer& x, const std::string& program, TStart* result) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Qt's warnings (no session bus, and the like) are not the benchmark's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  char* const args[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const double start = NowMs();
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "process_startup_bench: cannot start %s: %s\n",
                 program.c_str(), strerror(spawned));
    return false;
  }
  const double deadline = start + 60000;
  xcb_window_t shown = 0;
  int width = 0, height = 0;
  std::vector<bool> covered;
  long left = -1;  // pixels of the shown window not yet painted
  bool closed = false;
  rusage usage{};
  int status = 0;
  for (;;) {
    while (xcb_generic_event_t* event = x.Poll()) {
      const uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* created =
            reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (created->parent == x.Root()) x.WatchDamage(created->window);
      } else if (type == XCB_MAP_NOTIFY && shown == 0) {
        const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (mapped->event == x.Root() && !mapped->override_redirect &&
            x.Size(mapped->window, &width, &height)) {
          result->mappedMs = NowMs() - start;
          shown = mapped->window;
          covered.assign(static_cast<size_t>(width) * height, false);
          left = static_cast<long>(width) * height;
        }
      } else if (type == x.DamageEvent() && left > 0) {
        const auto* damage = reinterpret_cast<xDamageNotifyEvent*>(event);
        if (damage->drawable == shown) {
          const int x0 = std::max<int>(damage->area.x, 0);
          const int y0 = std::max<int>(damage->area.y, 0);
          const int x1 =
              std::min<int>(damage->area.x + damage->area.width, width);
          const int y1 =
              std::min<int>(damage->area.y + damage->area.height, height);
          for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
              const size_t pixel = static_cast<size_t>(py) * width + px;
              if (!covered[pixel]) {
                covered[pixel] = true;
                --left;
              }
            }
          }
          if (left == 0) {
            result->paintedMs = NowMs() - start;
            result->paintKb = PeakResidentKb(pid);
          }
        }
      }
      free(event);
    }
    if (left == 0 && !closed) {
      x.Close(shown);
      closed = true;
    }
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (NowMs() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      std::fprintf(stderr, "process_startup_bench: %s %s within 60 s\n",
                   program.c_str(),
                   shown == 0  ? "showed no window"
                   : left != 0 ? "did not paint its window whole"
                               : "did not end on its window's close");
      return false;
    }
    // The X connection, or a short while for the process's end.
    pollfd fd{x.Fd(), POLLIN, 0};
    poll(&fd, 1, closed ? 1 : 5);
  }
  if (left != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "process_startup_bench: %s ended before its paint\n",
                 program.c_str());
    return false;
  }
  result->peakKb = usage.ru_maxrss;
  return true;
}

struct TProgram {
  std::string label, path;
  std::vector<TStart> starts;
};

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t low = static_cast<size_t>(at);
  const size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - low);
}

template <typename Field>
std::vector<double> Column(const TProgram& program, Field field) {
  std::vector<double> values;
  for (const TStart& start : program.starts) values.push_back(field(start));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS LABEL=PROGRAM...\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  std::vector<TProgram> programs;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "process_startup_bench: %s is not LABEL=PROGRAM\n",
                   argv[i]);
      return 2;
    }
    programs.push_back({arg.substr(0, equals), arg.substr(equals + 1), {}});
  }
  TXServer x;
  if (!x.Connect()) {
    std::fprintf(stderr, "process_startup_bench: no X server with DAMAGE\n");
    return 1;
  }
  const size_t count = programs.size();
  for (int round = -1; round < rounds; ++round) {
    for (size_t i = 0; i < count; ++i) {
      TProgram& program = programs[(round + 1 + i) % count];
      TStart start;
      if (!OneStart(x, program.path, &start)) return 1;
      if (round >= 0) program.starts.push_back(start);
    }
  }

  const auto mapped = [](const TStart& s) { return s.mappedMs; };
  const auto painted = [](const TStart& s) { return s.paintedMs; };
  const auto peak = [](const TStart& s) { return s.peakKb / 1024.0; };
  const auto atPaint = [](const TStart& s) { return s.paintKb / 1024.0; };
  std::printf("Medians of %d rounds, in rotation:\n", rounds);
  std::printf("  %-26s %10s %12s %12s %14s\n", "", "to mapped", "to painted",
              "peak memory", "at the paint");
  for (const TProgram& p : programs) {
    std::printf(
        "  %-26s %7.1f ms %9.1f ms %8.1f MiB %10.1f MiB\n", p.label.c_str(),
        Quantile(Column(p, mapped), 0.5), Quantile(Column(p, painted), 0.5),
        Quantile(Column(p, peak), 0.5), Quantile(Column(p, atPaint), 0.5));
  }
  std::printf("Medians of the ratios paired round by round [middle half]:\n");
  for (size_t j = 1; j < count; ++j) {
    for (size_t i = 0; i < j; ++i) {
      const TProgram& a = programs[j];
      const TProgram& b = programs[i];
      std::string line = "  " + a.label + " / " + b.label;
      line.resize(std::max<size_t>(line.size(), 50), ' ');
      std::printf("%s", line.c_str());
      for (const auto& field : {+mapped, +painted, +peak, +atPaint}) {
        std::vector<double> ratios;
        for (size_t r = 0; r < a.starts.size(); ++r) {
          ratios.push_back(field(a.starts[r]) / field(b.starts[r]));
        }
        std::printf(" %.2f [%.2f-%.2f]", Quantile(ratios, 0.5),
                    Quantile(ratios, 0.25), Quantile(ratios, 0.75));
      }
      std::printf("\n");
    }
  }
  std::printf(
      "  (columns: to mapped, to painted, peak memory, at the paint)\n");
  return 0;
}
