// POSIX calls of the bounded read. Every call retries EINTR, as the signal
// is not a failure of the step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "config/file_read.h"

namespace quillon::read_calls {

int Open(const std::filesystem::path& path, TFileHandle* handle) {
  int fd;
  // O_NONBLOCK: a pipe without a writer reads as empty instead of waiting.
  while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0) {
    if (errno != EINTR) return errno;
  }
  *handle = fd;
  return 0;
}

int Size(TFileHandle handle, bool* sized, std::uint64_t* size) {
  struct stat st;
  if (::fstat(static_cast<int>(handle), &st) != 0) return errno;
  *sized = S_ISREG(st.st_mode);
  *size = *sized ? static_cast<std::uint64_t>(st.st_size) : 0;
  return 0;
}

int Read(TFileHandle handle, char* data, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle), data, size);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

}  // namespace quillon::read_calls
