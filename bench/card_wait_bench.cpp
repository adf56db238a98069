// How long the window goes without answering while "Make boot.ini" writes
// to a slow card. A card's flush can take seconds; the window must keep
// its event loop turning meanwhile (the goal: no gap over 100 ms). The
// program runs the real command on a real form, its file name prompt
// answering at once and its "Done." box closed as soon as it shows, with
// a file system whose flushes take FLUSH_MS longer than the real ones, and
// measures the longest time the window's thread took no timer tick
// (ticks are asked every 5 ms), and the command's whole time. Not a test:
// it prints the medians over the runs.
//
//   card_wait_bench [RUNS [FLUSH_MS [FOLDER]]]   defaults 10, 500, a
//                                                temporary folder
//
// FOLDER may be a real card (a FAT image mounted, or the stalling card of
// testing/stalling_card.py set to slow its flushes).

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "testing/forwarding_file_system.h"
#include "ui/Unit1.h"

namespace {

class TSlowFlushes : public quillon::TForwardingFileSystem {
 public:
  explicit TSlowFlushes(int ms) : ms_(ms) {}
  int Sync(quillon::TFileHandle handle) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    return real().Sync(handle);
  }
  int SyncFolder(const std::filesystem::path& folder) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    return real().SyncFolder(folder);
  }

 private:
  int ms_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  const int flushMs = argc > 2 ? std::atoi(argv[2]) : 500;
  QTemporaryDir temporary;
  const QString folder =
      argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
  const QString fileName = folder + "/boot.ini";

  TSlowFlushes card(flushMs);
  quillon::TForm1 form;
  form.SetFileSystem(&card);
  form.SetFileNamePrompt(
      [&](quillon::TFileNameQuestion, const QString&) { return fileName; });
  form.show();
  QCoreApplication::processEvents();

  std::vector<double> gaps;
  std::vector<double> totals;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0) longest = std::max(longest, now - last);
      last = now;
      // The "Done." box, closed as a user would.
      if (auto* box =
              qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->accept();
      }
    });
    clock.start();
    ticks.start();
    form.Button1->click();
    const qint64 total = clock.nsecsElapsed();
    ticks.stop();
    gaps.push_back(longest / 1e6);
    totals.push_back(total / 1e6);
  }
  std::printf(
      "%d writes, flushes %d ms slower: longest time without a tick %.1f ms "
      "(median; worst %.1f ms), command %.0f ms\n",
      runs, flushMs, Median(gaps), *std::max_element(gaps.begin(), gaps.end()),
      Median(totals));
  return 0;
}
