// What the atomic replacement costs over the simplest durable write: the
// same bytes written in place with open, write, fsync and close. Runs in a
// fresh folder under the temporary directory (TMPDIR), which should be on
// the disk of interest, and prints the ratios at the end.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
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

void PlainDurableWrite(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
}

// Arg: the size of each of the four names; 0 is the default configuration.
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

void BM_PlainDurableWrite(benchmark::State& state) {
  const std::string bytes = quillon::FormatBootIni(ConfigFor(state));
  const fs::path path = BenchFolder() / "plain.ini";
  for (auto _ : state) PlainDurableWrite(path, bytes);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(0);
  for (std::size_t mib : {1, 4, 16}) {
    bench->Arg(static_cast<std::int64_t>(mib * kMiB));
  }
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WriteBootIni)->Apply(Sizes);
BENCHMARK(BM_PlainDurableWrite)->Apply(Sizes);

// Keeps each run's time so that the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.find('/');
      times_[std::stoll(name.substr(slash + 1))][name.substr(0, slash)] =
          run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const {
    std::printf("\nWriteBootIni / plain durable write (same bytes, same folder)\n");
    for (const auto& [size, byName] : times_) {
      const auto ours = byName.find("BM_WriteBootIni");
      const auto plain = byName.find("BM_PlainDurableWrite");
      if (ours == byName.end() || plain == byName.end()) continue;
      const long long each = size;
      std::printf("  %-28s %6.2fx  (%.3f ms vs %.3f ms)\n",
                  each == 0 ? "default configuration"
                            : ("4 names of " + std::to_string(each / kMiB) +
                               " MiB")
                                  .c_str(),
                  ours->second / plain->second, ours->second, plain->second);
    }
  }

 private:
  std::map<long long, std::map<std::string, double>> times_;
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
