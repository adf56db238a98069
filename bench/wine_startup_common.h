// What the Windows start-up programs of wine_startup_bench.sh share: the
// time since the process was created, and the line each one writes.

#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

namespace quillon::bench {

// Milliseconds from the process's creation to now, on the system clock
// that GetProcessTimes also reads.
inline double MsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimePreciseAsFileTime(&now);
  auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
           time.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 1e4;
}

// Writes "EXPOSED_MS PAINTED_MS PEAK_KB" to `path`.
inline bool WriteResult(const std::string& path, double exposedMs,
                        double paintedMs) {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "%.3f %.3f %llu\n", exposedMs, paintedMs,
               static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
  return std::fclose(out) == 0;
}

}  // namespace quillon::bench
