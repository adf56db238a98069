// The program that runs inside the test machine, linked statically so that
// a busybox initramfs can run it:
//
//   vfat_guest print old|new
//       the bytes of the boot.ini the harness puts on the card before the
//       boot (old) or expects the write to leave (new), for the host;
//   vfat_guest write FILE [DEVICE]
//       WriteBootIni(FILE, new), then one sector written straight to the
//       last sector of DEVICE, past the file system: in the device's write
//       log it marks where the call had returned. (Without DEVICE, on the
//       host, for fusefat_states.py.)

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "config/boot_ini.h"

namespace {

constexpr std::size_t kSector = 512;

quillon::TBootConfig OldConfig() { return quillon::DefaultBootConfig(); }

// Long enough for the file to take two clusters of 2 KiB.
quillon::TBootConfig NewConfig() {
  quillon::TBootConfig config = quillon::DefaultBootConfig();
  config.bootDefault = 3;
  config.selectionDefault = 2;
  for (std::string& name : config.names) name.assign(700, 'n');
  return config;
}

// The marker reaches the device at once (O_DIRECT), without a flush of its
// own that would make the file system's writes before it durable.
int MarkReturn(const char* device, const std::string& outcome) {
  const int fd = ::open(device, O_WRONLY | O_DIRECT | O_CLOEXEC);
  if (fd < 0) return 1;
  std::uint64_t size = 0;
  if (::ioctl(fd, BLKGETSIZE64, &size) != 0 || size < kSector) return 1;
  void* sector = nullptr;
  if (::posix_memalign(&sector, 4096, kSector) != 0) return 1;
  std::memset(sector, 0, kSector);
  const std::string text = "quillon-returned " + outcome + "\n";
  std::memcpy(sector, text.data(), std::min(text.size(), kSector));
  const bool ok =
      ::pwrite(fd, sector, kSector, static_cast<off_t>(size - kSector)) ==
      static_cast<ssize_t>(kSector);
  std::free(sector);
  return ::close(fd) == 0 && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "print" && argc == 3) {
    const std::string_view which = argv[2];
    const std::string bytes =
        quillon::FormatBootIni(which == "old" ? OldConfig() : NewConfig());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return which == "old" || which == "new" ? 0 : 2;
  }
  if (mode == "write" && (argc == 3 || argc == 4)) {
    std::string outcome = "ok";
    try {
      quillon::WriteBootIni(argv[2], NewConfig());
    } catch (const std::exception& failure) {
      outcome = std::string("failed: ") + failure.what();
    }
    std::printf("quillon: WriteBootIni %s\n", outcome.c_str());
    std::fflush(stdout);
    const bool marked = argc == 3 || MarkReturn(argv[3], outcome) == 0;
    return marked && outcome == "ok" ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: vfat_guest print old|new | write FILE [DEVICE]\n");
  return 2;
}
