// What WriteBootIni costs over the same safe replace written by hand, with
// the bytes already in one buffer: a temporary file, one write, folder
// fsync, fsync, the cached pages dropped and the file read back and
// compared, the old file held open, rename, fsync of the renamed file, the
// old file let go, close, folder fsync. Runs in a fresh folder under the
// temporary directory (TMPDIR), which should be on the disk of interest, and
// prints the ratios at the end. The goal is at most 1.1x at every size.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "config/boot_ini.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1 << 20;

fs::path BenchFolder() {
  static const fs::path folder = [] {
    std::random_device device;
    fs::path path = fs::temp_directory_path() /
                    ("quillon-bench-" + std::to_string(device()));
    fs::create_directory(path);
    return path;
  }();
  return folder;
}

quillon::TBootConfig WithNamesOf(std::size_t size) {
  quillon::TBootConfig config = quillon::DefaultBootConfig();
  for (std::string& name : config.names) name.assign(size, 'n');
  return config;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0);
}

void HandMadeSafeReplace(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.parent_path() / ".hand-made.tmp";
  const int fd =
      ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  Check(fd >= 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  SyncFolder(path.parent_path());
  Check(::fsync(fd) == 0);
  Check(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0);
  static std::vector<char> buffer(kMiB);
  std::size_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(),
                              static_cast<off_t>(offset));
    Check(n >= 0);
    if (n == 0) break;
    Check(offset + static_cast<std::size_t>(n) <= bytes.size() &&
          std::memcmp(buffer.data(), bytes.data() + offset,
                      static_cast<std::size_t>(n)) == 0);
    offset += static_cast<std::size_t>(n);
  }
  Check(offset == bytes.size());
  // The first call has no old file to hold.
  const int old = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  Check(::rename(temp.c_str(), path.c_str()) == 0);
  Check(::fsync(fd) == 0);
  Check(old < 0 || ::close(old) == 0);
  Check(::close(fd) == 0);
  SyncFolder(path.parent_path());
}

quillon::TBootConfig ConfigFor(const benchmark::State& state) {
  return state.range(0) == 0
             ? quillon::DefaultBootConfig()
             : WithNamesOf(static_cast<std::size_t>(state.range(0)));
}

void BM_WriteBootIni(benchmark::State& state) {
  const quillon::TBootConfig config = ConfigFor(state);
  const fs::path path = BenchFolder() / "boot.ini";
  for (auto _ : state) quillon::WriteBootIni(path, config);
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * quillon::FormatBootIni(config).size()));
}

void BM_HandMadeSafeReplace(benchmark::State& state) {
  const std::string bytes = quillon::FormatBootIni(ConfigFor(state));
  const fs::path path = BenchFolder() / "hand-made.ini";
  for (auto _ : state) HandMadeSafeReplace(path, bytes);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Both in turns, one call each an iteration, the order swapped every time:
// a disk's flush times drift more than the difference sought, so only
// neighbouring calls are compared. Reports the medians and their ratio.
void BM_Paired(benchmark::State& state) {
  const quillon::TBootConfig config = ConfigFor(state);
  const std::string bytes = quillon::FormatBootIni(config);
  const fs::path ours = BenchFolder() / "paired-boot.ini";
  const fs::path hand = BenchFolder() / "paired-hand-made.ini";
  std::vector<double> oursMs, handMs;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const bool oursFirst = oursMs.size() % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = Clock::now();
      if ((turn == 0) == oursFirst) {
        quillon::WriteBootIni(ours, config);
        oursMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start)
                .count());
      } else {
        HandMadeSafeReplace(hand, bytes);
        handMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start)
                .count());
      }
    }
  }
  const auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2,
                     values.end());
    return values[values.size() / 2];
  };
  state.counters["ours_ms"] = median(oursMs);
  state.counters["hand_ms"] = median(handMs);
  state.counters["ratio"] = median(oursMs) / median(handMs);
}

// Arg 0 is the default configuration (names of about 12 bytes); the others
// give each of the four names that many bytes.
constexpr std::int64_t kSizes[] = {0, 1 * kMiB, 4 * kMiB, 16 * kMiB};

void Sizes(benchmark::internal::Benchmark* bench) {
  for (std::int64_t size : kSizes) bench->Arg(size);
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WriteBootIni)->Apply(Sizes);
BENCHMARK(BM_HandMadeSafeReplace)->Apply(Sizes);
// Enough pairs for a steady median at each size.
const bool kPairedRegistered = [] {
  constexpr std::pair<std::int64_t, std::int64_t> kPairs[] = {
      {0, 2000}, {1 * kMiB, 200}, {4 * kMiB, 60}, {16 * kMiB, 25}};
  for (const auto& [size, pairs] : kPairs) {
    benchmark::RegisterBenchmark("BM_Paired", BM_Paired)
        ->Arg(size)
        ->Iterations(pairs)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// Keeps the paired medians so that the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_name.function_name != "BM_Paired") continue;
      const long long size = std::stoll(run.run_name.args);
      ratios_[size] = {run.counters.at("ratio"), run.counters.at("ours_ms"),
                       run.counters.at("hand_ms")};
    }
  }

  void PrintRatios() const {
    std::printf(
        "\nWriteBootIni / hand-made safe replace with read-back (same bytes, "
        "same folder, medians of paired calls; goal <= 1.10x)\n");
    for (const auto& [size, ratio] : ratios_) {
      const std::string label =
          size == 0 ? "default configuration"
                    : "4 names of " + std::to_string(size / kMiB) + " MiB";
      std::printf("  %-28s %6.2fx  (%.3f ms vs %.3f ms)\n", label.c_str(),
                  ratio[0], ratio[1], ratio[2]);
    }
  }

 private:
  std::map<long long, std::array<double, 3>> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  return 0;
}
