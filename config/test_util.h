// Helpers for tests that work on real files in a fresh temporary folder.

#ifndef QUILLON_CONFIG_TEST_UTIL_H_
#define QUILLON_CONFIG_TEST_UTIL_H_

#include <gtest/gtest.h>

#include "config/file_system.h"
#include "config/io_failure.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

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

// Runs a replacement of `target` by `bytes` that must fail, and returns its
// failure (a test failure, and code 0, when it succeeded).
TIoFailure ExpectReplaceFailure(const std::filesystem::path& target,
                                std::string_view bytes,
                                TFileSystem& fs = RealFileSystem());

// Passes every call to the real file system; a test overrides the one call
// whose fault it makes.
class TForwardingFileSystem : public TFileSystem {
 public:
  int ResolveLinks(const std::filesystem::path& p,
                   std::filesystem::path* r) override {
    return real().ResolveLinks(p, r);
  }
  int Status(const std::filesystem::path& p, TFileStatus* s) override {
    return real().Status(p, s);
  }
  int CheckWritable(const std::filesystem::path& p) override {
    return real().CheckWritable(p);
  }
  int CreateNew(const std::filesystem::path& p, TFileHandle* h) override {
    return real().CreateNew(p, h);
  }
  int Write(TFileHandle h, const char* d, std::size_t n,
            std::size_t* w) override {
    return real().Write(h, d, n, w);
  }
  int SetPermissions(TFileHandle h, std::uint32_t p) override {
    return real().SetPermissions(h, p);
  }
  int Sync(TFileHandle h) override { return real().Sync(h); }
  int Close(TFileHandle h) override { return real().Close(h); }
  int Rename(const std::filesystem::path& f, const std::filesystem::path& t,
             bool r) override {
    return real().Rename(f, t, r);
  }
  int SyncFolder(const std::filesystem::path& f) override {
    return real().SyncFolder(f);
  }
  int Remove(const std::filesystem::path& p) override {
    return real().Remove(p);
  }

 protected:
  static TFileSystem& real() { return RealFileSystem(); }
};

}  // namespace quillon

#endif  // QUILLON_CONFIG_TEST_UTIL_H_
