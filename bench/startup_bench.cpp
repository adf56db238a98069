// Start-up time of the window: from the start of the process to the end of
// its first paint, against a bare Qt window of the same size started the
// same way (the same executable, the same QApplication). Not a test: it
// prints the medians and their ratio.
//
//   startup_bench [RUNS]        runs RUNS starts of each, interleaved
//   startup_bench --child KIND  one start (KIND is "form" or "bare"); prints
//                               the monotonic clock at the end of the paint
//
// The platform is Qt's usual choice (QT_QPA_PLATFORM, else DISPLAY's X
// server), the same for both kinds.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/Unit1.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

// Ends the event loop right after the window's first paint has been done.
class TFirstPaint : public QObject {
 public:
  explicit TFirstPaint(QWidget* window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: runs once this paint, children included, is over.
      QTimer::singleShot(0, [] {
        std::printf("%lld\n", static_cast<long long>(NowNs()));
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool seen_ = false;
};

int RunChild(int argc, char** argv, const std::string& kind) {
  QApplication application(argc, argv);
  std::unique_ptr<QWidget> window;
  if (kind == "form") {
    window = std::make_unique<quillon::TForm1>();
  } else {
    window = std::make_unique<QWidget>();
    window->setWindowTitle("Bare");
    window->setFixedSize(580, 446);
    window->move(194, 115);
  }
  TFirstPaint firstPaint(window.get());
  window->installEventFilter(&firstPaint);
  window->show();
  return application.exec();
}

// Starts this program as a child of `kind`; returns nanoseconds from just
// before the spawn to the child's first paint, or -1.
std::int64_t TimeOneStart(const char* self, const char* kind) {
  int out[2];
  if (pipe(out) != 0) return -1;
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
    return -1;
  }
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return std::strtoll(text.c_str(), nullptr, 10) - start;
}

double MedianMs(std::vector<std::int64_t> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2] / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    return RunChild(argc, argv, argv[2]);
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<std::int64_t> form, bare;
  // One warm-up start of each fills the disk cache and the font cache.
  for (int i = -1; i < runs; ++i) {
    const std::int64_t f = TimeOneStart(argv[0], "form");
    const std::int64_t b = TimeOneStart(argv[0], "bare");
    if (f < 0 || b < 0) {
      std::fprintf(stderr, "startup_bench: a child start failed\n");
      return 1;
    }
    if (i >= 0) {
      form.push_back(f);
      bare.push_back(b);
    }
  }
  const double formMs = MedianMs(form);
  const double bareMs = MedianMs(bare);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  std::printf("start to first paint, median of %d (QT_QPA_PLATFORM=%s, DISPLAY=%s):\n",
              runs, platform ? platform : "", display ? display : "");
  std::printf("  quillon-conf window  %8.2f ms\n", formMs);
  std::printf("  bare Qt window       %8.2f ms\n", bareMs);
  std::printf("  ratio                %8.2f\n", formMs / bareMs);
  return 0;
}
