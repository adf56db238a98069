#include "config/atomic_file.h"

#include <gtest/gtest.h>

#include <string>

#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "config/test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace quillon {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr int kInjectedCode = ERROR_IO_DEVICE;
constexpr int kMissingFolderCode = ERROR_PATH_NOT_FOUND;
#else
constexpr int kInjectedCode = EIO;
constexpr int kMissingFolderCode = ENOENT;
#endif

const std::string kOld = "old boot.ini, which must survive";
const std::string kNew = "the new content";

// Fails the call named `failing` with kInjectedCode on its `nth` use
// (counted from 1); every other call goes to the real file system.
class TFaultyFileSystem final : public TForwardingFileSystem {
 public:
  explicit TFaultyFileSystem(std::string failing, int nth = 1)
      : failing_(std::move(failing)), nth_(nth) {}

  int ResolveLinks(const fs::path& p, fs::path* r) override {
    return Fault("resolve") ? kInjectedCode : real().ResolveLinks(p, r);
  }
  int Status(const fs::path& p, TFileStatus* s) override {
    return Fault("status") ? kInjectedCode : real().Status(p, s);
  }
  int CheckWritable(const fs::path& p) override {
    return Fault("access") ? kInjectedCode : real().CheckWritable(p);
  }
  int CreateNew(const fs::path& p, TFileHandle* h) override {
    return Fault("create") ? kInjectedCode : real().CreateNew(p, h);
  }
  int Write(TFileHandle h, const char* d, std::size_t n,
            std::size_t* w) override {
    return Fault("write") ? kInjectedCode : real().Write(h, d, n, w);
  }
  int SetPermissions(TFileHandle h, std::uint32_t p) override {
    return Fault("chmod") ? kInjectedCode : real().SetPermissions(h, p);
  }
  int Sync(TFileHandle h) override {
    return Fault("sync") ? kInjectedCode : real().Sync(h);
  }
  int Close(TFileHandle h) override {
    // A failed close still releases the file, as the OS does.
    const int error = real().Close(h);
    return Fault("close") ? kInjectedCode : error;
  }
  int Rename(const fs::path& f, const fs::path& t, bool r) override {
    return Fault("rename") ? kInjectedCode : real().Rename(f, t, r);
  }
  int SyncFolder(const fs::path& f) override {
    return Fault("sync folder") ? kInjectedCode : real().SyncFolder(f);
  }

  bool fired() const { return fired_; }

 private:
  bool Fault(const char* call) {
    if (failing_ != call || ++count_ != nth_) return false;
    return fired_ = true;
  }

  std::string failing_;
  int nth_;
  int count_ = 0;
  bool fired_ = false;
};

class ReplaceFileAtomicallyTest : public TempFolderTest {
 protected:
  fs::path Target() const { return folder_ / "boot.ini"; }
};

TEST_F(ReplaceFileAtomicallyTest, CreatesANewFile) {
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, ReplacesAnExistingFileWhole) {
  WriteFile(Target(), std::string(5000, 'o'));
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, MissingFolderFailsAndCreatesNothing) {
  const TIoFailure failure =
      ExpectReplaceFailure(folder_ / "missing" / "boot.ini", kNew);
  EXPECT_EQ(kMissingFolderCode, failure.code()) << failure.step();
  EXPECT_TRUE(ListFolder(folder_).empty());
}

TEST_F(ReplaceFileAtomicallyTest, FolderAsTargetIsAccessDenied) {
  fs::create_directory(Target());
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew);
  EXPECT_EQ(IsFolderCode(), failure.code());
  EXPECT_STREQ("Acc\xC3\xA8s au fichier refus\xC3\xA9", failure.what());
  EXPECT_TRUE(fs::is_directory(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, WriteLoopsOverShortWrites) {
  // A file system that stores at most three bytes a call.
  struct TShortWrites final : TForwardingFileSystem {
    int Write(TFileHandle h, const char* d, std::size_t n,
              std::size_t* w) override {
      ++calls;
      return real().Write(h, d, n < 3 ? n : 3, w);
    }
    int calls = 0;
  } shortWrites;
  ReplaceFileAtomically(Target(), kNew, shortWrites);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(5, shortWrites.calls);
}

// Each OS call fails in turn, for a new target and for an existing one.
struct StepCase {
  const char* step;
  bool existing;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.step << (c.existing ? " over an existing file" : " of a new file");
}

class FailingStepTest : public ReplaceFileAtomicallyTest,
                        public ::testing::WithParamInterface<StepCase> {};

TEST_P(FailingStepTest, CarriesTheCodeAndLeavesTheTargetAsItWas) {
  const StepCase& c = GetParam();
  if (c.existing) WriteFile(Target(), kOld);
  TFaultyFileSystem files(c.step);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, files);
  ASSERT_TRUE(files.fired()) << c.step << " was never called";
  EXPECT_EQ(kInjectedCode, failure.code());
  EXPECT_EQ(c.step, failure.step());
  if (std::string(c.step) == "sync folder") {
    // Past the rename nothing can be undone: the new file is in place,
    // whole, but may not be on the medium yet, and the user is told.
    EXPECT_EQ(kNew, ReadFile(Target()));
  } else if (c.existing) {
    EXPECT_EQ(kOld, ReadFile(Target()));
  } else {
    EXPECT_FALSE(fs::exists(Target()));
  }
  const std::set<std::string> expected =
      c.existing || std::string(c.step) == "sync folder"
          ? std::set<std::string>{"boot.ini"}
          : std::set<std::string>{};
  EXPECT_EQ(expected, ListFolder(folder_)) << "temporary file left behind";
}

std::string StepName(const ::testing::TestParamInfo<StepCase>& info) {
  std::string name = info.param.step;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name + (info.param.existing ? "_Existing" : "_New");
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, FailingStepTest,
    ::testing::Values(StepCase{"resolve", false}, StepCase{"resolve", true},
                      StepCase{"status", false}, StepCase{"status", true},
                      StepCase{"access", true}, StepCase{"create", false},
                      StepCase{"create", true}, StepCase{"write", false},
                      StepCase{"write", true}, StepCase{"chmod", true},
                      StepCase{"sync", false}, StepCase{"sync", true},
                      StepCase{"close", false}, StepCase{"close", true},
                      StepCase{"rename", false}, StepCase{"rename", true},
                      StepCase{"sync folder", false},
                      StepCase{"sync folder", true}),
    StepName);

TEST_F(ReplaceFileAtomicallyTest, WriteThatStoresNothingIsDiskFull) {
  struct TStuckWrites final : TForwardingFileSystem {
    int Write(TFileHandle, const char*, std::size_t, std::size_t* w) override {
      *w = 0;
      return 0;
    }
  } stuck;
  WriteFile(Target(), kOld);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, stuck);
  EXPECT_EQ(DiskFullCode(), failure.code());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, TemporaryNameCollisionIsRetried) {
  // The first name tried is taken, as if another writer had it.
  struct TTakenOnce final : TForwardingFileSystem {
    int CreateNew(const fs::path& p, TFileHandle* h) override {
      names.insert(p.filename().string());
      return names.size() == 1 ? FileExistsCode() : real().CreateNew(p, h);
    }
    std::set<std::string> names;
  } taken;
  ReplaceFileAtomically(Target(), kNew, taken);
  EXPECT_EQ(kNew, ReadFile(Target()));
  ASSERT_EQ(2u, taken.names.size()) << "the second try reused the name";
  for (const std::string& name : taken.names) {
    EXPECT_TRUE(IsTemporaryFileName(name)) << name;
  }
}

}  // namespace
}  // namespace quillon
