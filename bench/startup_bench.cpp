// Start-up time and memory of the window, against the floor: a bare Qt
// window of the same size and place showing one label, started the same
// way (the same executable, the same QApplication). For each it measures,
// from the start of the process, the time to the window's first exposure
// (the window system shows it: "viewable" on X11) and to the end of its
// first paint, and the peak resident memory (VmHWM) then. The program's
// window is set up as the program sets it up (SetUpApplication). Not a
// test: it prints the medians and their ratios.
//
//   startup_bench [RUNS]        runs RUNS starts of each, interleaved
//   startup_bench --child KIND  one start (KIND is "form" or "bare"); prints
//                               the monotonic clock at the exposure and at
//                               the end of the paint, and VmHWM in kB
//
// The platform is Qt's usual choice (QT_QPA_PLATFORM, else DISPLAY's X
// server), the same for both kinds.

#include <QApplication>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/first_paint.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

// The process's peak resident memory so far, in kB; -1 when unknown.
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int RunChild(int argc, char** argv, const std::string& kind) {
  // As the program starts: fontconfig read meanwhile.
  if (kind == "form") quillon::ReadFontConfigInBackground();
  QApplication application(argc, argv);
  const std::unique_ptr<QWidget> window =
      quillon::bench::MakeStartupWindow(kind);
  if (!window) return 2;
  return quillon::bench::RunToFirstPaint(
      window.get(), [] { return static_cast<double>(NowNs()); },
      [](double exposedNs, double paintedNs) {
        std::printf("%lld %lld %ld\n", static_cast<long long>(exposedNs),
                    static_cast<long long>(paintedNs), PeakResidentKb());
        std::fflush(stdout);
        return 0;
      });
}

// Nanoseconds from just before the spawn.
struct TStart {
  std::int64_t exposedNs = -1;
  std::int64_t paintedNs = -1;
  long peakKb = -1;  // VmHWM at the first paint
};

// Starts this program as a child of `kind`; paintedNs is -1 when it
// failed.
TStart OneStart(const char* self, const char* kind) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* const args[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                        const_cast<char*>(kind), nullptr};
  pid_t pid = 0;
  const std::int64_t start = NowNs();
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {};
  }
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    return {};
  }
  char* rest = nullptr;
  TStart result;
  result.exposedNs = std::strtoll(text.c_str(), &rest, 10) - start;
  result.paintedNs = std::strtoll(rest, &rest, 10) - start;
  result.peakKb = std::strtol(rest, nullptr, 10);
  return result;
}

template <typename T>
double Median(std::vector<T> samples) {
  std::sort(samples.begin(), samples.end());
  return static_cast<double>(samples[samples.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    return RunChild(argc, argv, argv[2]);
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  struct TSamples {
    std::vector<std::int64_t> exposedNs, paintedNs;
    std::vector<long> peakKb;
    void Add(const TStart& start) {
      exposedNs.push_back(start.exposedNs);
      paintedNs.push_back(start.paintedNs);
      peakKb.push_back(start.peakKb);
    }
  } form, bare;
  // One warm-up start of each fills the disk cache and the font cache.
  for (int i = -1; i < runs; ++i) {
    const TStart f = OneStart(argv[0], "form");
    const TStart b = OneStart(argv[0], "bare");
    if (f.paintedNs < 0 || b.paintedNs < 0) {
      std::fprintf(stderr, "startup_bench: a child start failed\n");
      return 1;
    }
    if (i >= 0) {
      form.Add(f);
      bare.Add(b);
    }
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  std::printf("median of %d starts (QT_QPA_PLATFORM=%s, DISPLAY=%s):\n", runs,
              platform ? platform : "", display ? display : "");
  std::printf("                       to exposed   to painted   peak memory\n");
  auto row = [](const char* name, const TSamples& samples) {
    std::printf("  %-20s %8.2f ms  %8.2f ms  %8.1f MiB\n", name,
                Median(samples.exposedNs) / 1e6,
                Median(samples.paintedNs) / 1e6, Median(samples.peakKb) / 1024);
  };
  row("quillon-conf window", form);
  row("bare window, a label", bare);
  std::printf("  %-20s %8.2f     %8.2f     %8.2f\n", "ratio",
              Median(form.exposedNs) / Median(bare.exposedNs),
              Median(form.paintedNs) / Median(bare.paintedNs),
              Median(form.peakKb) / Median(bare.peakKb));
  return 0;
}
