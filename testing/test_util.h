// Helpers for the core's tests: a fresh temporary folder and its files, a
// failed replacement's failure, a run in a child or as an unprivileged
// user (POSIX), file systems that fail or record the OS calls, and the
// smallest record.

#ifndef QUILLON_TESTING_TEST_UTIL_H_
#define QUILLON_TESTING_TEST_UTIL_H_

#include <gtest/gtest.h>

#include "config/boot_config.h"
#include "config/file_system.h"
#include "config/io_failure.h"
#include "testing/forwarding_file_system.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// A test fixture with its own empty folder, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path folder_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a folder, so a test can show that nothing was left behind.
std::set<std::string> ListFolder(const std::filesystem::path& folder);

// A record with every name and path empty, the last entry as both
// defaults, red text on blue: the shortest boot.ini there is.
TBootConfig EightEmptyStrings();

// Runs a replacement of `target` by `bytes` that must fail, and returns its
// failure (a test failure, and code 0, when it succeeded).
TIoFailure ExpectReplaceFailure(const std::filesystem::path& target,
                                std::string_view bytes,
                                TFileSystem& fs = RealFileSystem());

#ifndef _WIN32
// Runs `body` in a forked child and returns what it reported: "" for
// success, "SKIP..." when the child could not set the case up, or a failure
// description. GoogleTest's assertions cannot cross the fork, hence the text.
std::string InChild(const std::function<std::string()>& body);

// The user that AsUnprivilegedUser becomes: "nobody", uid and gid 65534.
inline constexpr std::uint32_t kUnprivilegedUser = 65534;

// Root ignores file modes, so as root the body runs as kUnprivilegedUser,
// without groups, in a child (InChild); as anyone else, as it is.
std::string AsUnprivilegedUser(const std::function<std::string()>& body);

// A child's report as the test's outcome: skipped, passed, or failed.
void Report(const std::string& report);
#endif

// The code of an injected failure: EIO / ERROR_IO_DEVICE.
int InjectedCode();

// Fails the call named `failing` with `code` on its `nth` use (counted from
// 1); every other call goes to the real file system. Calls are named after
// the steps that make them: the writer's (resolve, status, access, create,
// write, chmod, sync, verify for the read-back's open and reads, hold,
// rename, release, close, sync folder) and the reader's (open, read, close).
// It counts the files it has open, so a test can show that none is left.
class TFaultyFileSystem final : public TForwardingFileSystem {
 public:
  explicit TFaultyFileSystem(std::string failing, int nth = 1,
                             int code = InjectedCode())
      : failing_(std::move(failing)), nth_(nth), code_(code) {}

  int ReadLink(const std::filesystem::path& p, bool* l,
               std::filesystem::path* t) override;
  int Status(const std::filesystem::path& p, TFileStatus* s) override;
  int CheckWritable(const std::filesystem::path& p) override;
  int CreateNew(const std::filesystem::path& p, TFileHandle* h) override;
  int Write(TFileHandle h, std::span<const std::string_view> p,
            std::size_t* w) override;
  int SetPermissions(TFileHandle h, std::uint32_t p) override;
  int Sync(TFileHandle h) override;
  int OpenUncached(const std::filesystem::path& p, TFileHandle* r) override;
  int OpenForReading(const std::filesystem::path& p, TFileHandle* r,
                     TFileStatus* s) override;
  int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
           std::size_t* got) override;
  int Rename(TFileHandle h, const std::filesystem::path& f,
             const std::filesystem::path& t, bool r) override;
  int Close(TFileHandle h) override;
  int Hold(const std::filesystem::path& p, TFileHandle* h) override;
  int Release(TFileHandle h) override;
  int SyncFolder(const std::filesystem::path& f) override;

  bool fired() const { return fired_; }
  // Files opened (created, opened, held) and not yet closed or released.
  int open() const { return open_; }

 private:
  bool Fault(const char* call);
  // `error` as the call's result, counting a file it opened.
  int Opened(int error) {
    if (error == 0) ++open_;
    return error;
  }

  std::string failing_;
  int nth_;
  int code_;
  int count_ = 0;
  bool fired_ = false;
  int open_ = 0;
};

// Records every call with the path it works on (a handle stands for the
// path it was opened on), so a test can pin where each step happens and in
// which order. Temporary names read "<temp>", as they are random.
class TRecordingFileSystem final : public TForwardingFileSystem {
 public:
  int ReadLink(const std::filesystem::path& p, bool* l,
               std::filesystem::path* t) override;
  int Status(const std::filesystem::path& p, TFileStatus* s) override;
  int CheckWritable(const std::filesystem::path& p) override;
  int ListFolder(const std::filesystem::path& f,
                 std::vector<std::filesystem::path>* n) override;
  int CreateNew(const std::filesystem::path& p, TFileHandle* h) override;
  int Write(TFileHandle h, std::span<const std::string_view> p,
            std::size_t* w) override;
  int SetPermissions(TFileHandle h, std::uint32_t p) override;
  int Sync(TFileHandle h) override;
  int OpenUncached(const std::filesystem::path& p, TFileHandle* r) override;
  int OpenForReading(const std::filesystem::path& p, TFileHandle* r,
                     TFileStatus* s) override;
  int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
           std::size_t* got) override;
  int Rename(TFileHandle h, const std::filesystem::path& f,
             const std::filesystem::path& t, bool r) override;
  int Close(TFileHandle h) override;
  int Hold(const std::filesystem::path& p, TFileHandle* h) override;
  int Release(TFileHandle h) override;
  int SyncFolder(const std::filesystem::path& f) override;
  int Remove(const std::filesystem::path& p) override;
  int RemoveAbandoned(const std::filesystem::path& p) override;

  // One line a call: "<call> <path>", paths relative to `base`.
  explicit TRecordingFileSystem(std::filesystem::path base)
      : base_(std::move(base)) {}
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::string Name(const std::filesystem::path& path) const;
  void Record(const std::string& call, const std::filesystem::path& path);

  std::filesystem::path base_;
  std::map<TFileHandle, std::filesystem::path> handles_;
  std::vector<std::string> calls_;
};

}  // namespace quillon

#endif  // QUILLON_TESTING_TEST_UTIL_H_
