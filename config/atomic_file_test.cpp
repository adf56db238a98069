#include "config/atomic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "testing/test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The OS's own codes, and what the user reads for the last two: a medium
// that gave back other bytes has no text of its own.
#ifdef _WIN32
constexpr int kMissingFolderCode = ERROR_PATH_NOT_FOUND;
constexpr int kIsFolderCode = ERROR_ACCESS_DENIED;
constexpr int kFileExistsCode = ERROR_FILE_EXISTS;
constexpr int kDiskFullCode = ERROR_DISK_FULL;
constexpr int kBadDataCode = ERROR_CRC;
constexpr const char kBadDataText[] = "Erreur E/S 23";
#else
constexpr int kMissingFolderCode = ENOENT;
constexpr int kIsFolderCode = EISDIR;
constexpr int kFileExistsCode = EEXIST;
constexpr int kDiskFullCode = ENOSPC;
constexpr int kBadDataCode = EIO;
constexpr const char kBadDataText[] = "Erreur E/S 5";
#endif
const int kInjectedCode = InjectedCode();

const std::string kOld = "old boot.ini, which must survive";
const std::string kNew = "the new content";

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
  EXPECT_EQ(kIsFolderCode, failure.code());
  EXPECT_STREQ("Acc\xC3\xA8s au fichier refus\xC3\xA9", failure.what());
  EXPECT_TRUE(fs::is_directory(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, WriteLoopsOverShortWritesAcrossPieces) {
  // A file system that stores at most three bytes a call.
  struct TShortWrites final : TForwardingFileSystem {
    int Write(TFileHandle h, std::span<const std::string_view> p,
              std::size_t* w) override {
      ++calls;
      const std::string_view first = p.front().substr(0, 3);
      return real().Write(h, std::span<const std::string_view>(&first, 1), w);
    }
    int calls = 0;
  } shortWrites;
  const std::string_view pieces[] = {"the ", "", "new content", ""};
  ReplaceFileAtomically(Target(), pieces, shortWrites);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(2 + 4, shortWrites.calls) << "an empty piece was written";
}

// Each OS call fails in turn, for a new target and for an existing one.
struct StepCase {
  const char* step;
  bool existing;
  int nth = 1;  // Which call of that step fails.
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.step << " #" << c.nth
      << (c.existing ? " over an existing file" : " of a new file");
}

// "sync" #2 is the flush of the renamed file, "sync folder" #2 the
// folder's after the rename.
bool PastTheRename(const StepCase& c) {
  const std::string step = c.step;
  return step == "close" || step == "release" ||
         ((step == "sync" || step == "sync folder") && c.nth == 2);
}

class FailingStepTest : public ReplaceFileAtomicallyTest,
                        public ::testing::WithParamInterface<StepCase> {};

TEST_P(FailingStepTest, CarriesTheCodeAndLeavesTheTargetAsItWas) {
  const StepCase& c = GetParam();
  if (c.existing) WriteFile(Target(), kOld);
  TFaultyFileSystem files(c.step, c.nth);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, files);
  ASSERT_TRUE(files.fired()) << c.step << " was never called";
  EXPECT_EQ(kInjectedCode, failure.code());
  EXPECT_EQ(c.step, failure.step());
  if (PastTheRename(c)) {
    // Past the rename nothing can be undone: the new file is in place,
    // whole and verified, but may not be on the medium yet, and the user
    // is told.
    EXPECT_EQ(kNew, ReadFile(Target()));
  } else if (c.existing) {
    EXPECT_EQ(kOld, ReadFile(Target()));
  } else {
    EXPECT_FALSE(fs::exists(Target()));
  }
  const std::set<std::string> expected =
      c.existing || PastTheRename(c) ? std::set<std::string>{"boot.ini"}
                                     : std::set<std::string>{};
  EXPECT_EQ(expected, ListFolder(folder_)) << "temporary file left behind";
  EXPECT_EQ(0, files.open()) << "a file left open";
}

std::string StepName(const ::testing::TestParamInfo<StepCase>& info) {
  std::string name = info.param.step;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  if (info.param.nth != 1) name += std::to_string(info.param.nth);
  return name + (info.param.existing ? "_Existing" : "_New");
}

// "verify" #1 opens the uncached reader, #2 is its first read, #3 its
// close; "close" #1 is that reader's close, #2 the new file's own; "sync"
// #1 flushes the content, #2 the renamed file; "sync folder" #1 comes
// before the content's flush, #2 last. "hold" and "release" are the old
// file's, before and after the rename.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, FailingStepTest,
    ::testing::Values(
        StepCase{"resolve", false}, StepCase{"resolve", true},
        StepCase{"status", false}, StepCase{"status", true},
        StepCase{"access", true}, StepCase{"create", false},
        StepCase{"create", true}, StepCase{"write", false},
        StepCase{"write", true}, StepCase{"chmod", true},
        StepCase{"sync", false}, StepCase{"sync", true},
        StepCase{"verify", false}, StepCase{"verify", true},
        StepCase{"verify", true, 2}, StepCase{"hold", true},
        StepCase{"rename", false}, StepCase{"rename", true},
        StepCase{"sync", false, 2}, StepCase{"sync", true, 2},
        StepCase{"release", true}, StepCase{"close", false, 2},
        StepCase{"close", true, 2}, StepCase{"sync folder", false},
        StepCase{"sync folder", true}, StepCase{"sync folder", false, 2},
        StepCase{"sync folder", true, 2}),
    StepName);

// A reader's close failing is still the read-back failing, before the
// rename: the old file stays.
TEST_F(ReplaceFileAtomicallyTest, FailingCloseOfTheReaderKeepsTheOldFile) {
  WriteFile(Target(), kOld);
  TFaultyFileSystem files("close", 1);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, files);
  EXPECT_EQ("verify", failure.step());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, WriteThatStoresNothingIsDiskFull) {
  struct TStuckWrites final : TForwardingFileSystem {
    int Write(TFileHandle, std::span<const std::string_view>,
              std::size_t* w) override {
      *w = 0;
      return 0;
    }
  } stuck;
  WriteFile(Target(), kOld);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, stuck);
  EXPECT_EQ(kDiskFullCode, failure.code());
  EXPECT_STREQ("Disque plein", failure.what());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(ReplaceFileAtomicallyTest, TemporaryNameCollisionIsRetried) {
  // The first name tried is taken, as if another writer had it.
  struct TTakenOnce final : TForwardingFileSystem {
    int CreateNew(const fs::path& p, TFileHandle* h) override {
      names.insert(p.filename().string());
      return names.size() == 1 ? kFileExistsCode : real().CreateNew(p, h);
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

// A file system that cannot hold permissions refuses the chmod step with
// one of these codes; the write goes on without it.
class PermissionsUnsupportedTest : public ReplaceFileAtomicallyTest,
                                   public ::testing::WithParamInterface<int> {
};

TEST_P(PermissionsUnsupportedTest, WriteGoesOn) {
  struct TNoPermissions final : TForwardingFileSystem {
    explicit TNoPermissions(int code) : code(code) {}
    int SetPermissions(TFileHandle, std::uint32_t) override { return code; }
    int code;
  } files(GetParam());
  WriteFile(Target(), kOld);
  ReplaceFileAtomically(Target(), kNew, files);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Codes, PermissionsUnsupportedTest,
                         ::testing::Values(ERROR_INVALID_FUNCTION,
                                           ERROR_NOT_SUPPORTED));
#else
INSTANTIATE_TEST_SUITE_P(Codes, PermissionsUnsupportedTest,
                         ::testing::Values(ENOSYS, EPERM, ENOTSUP,
                                           EOPNOTSUPP));
#endif

// A medium that gives back other bytes than it took, while reporting
// success: the old file must stay and nothing be left.
struct LieCase {
  const char* label;
  // Changes what one read returned; `read` may grow up to the buffer size.
  void (*lie)(char* data, std::size_t* read, std::size_t size);
};

void PrintTo(const LieCase& c, std::ostream* os) { *os << c.label; }

class LyingMediumTest : public ReplaceFileAtomicallyTest,
                        public ::testing::WithParamInterface<LieCase> {};

TEST_P(LyingMediumTest, IsBadDataAndKeepsTheOldFile) {
  struct TLyingReads final : TForwardingFileSystem {
    explicit TLyingReads(const LieCase& c) : c(c) {}
    int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
             std::size_t* got) override {
      const int error = real().Read(r, o, d, n, got);
      if (error == 0 && *got > 0) c.lie(d, got, n);
      return error;
    }
    const LieCase& c;
  } files(GetParam());
  WriteFile(Target(), kOld);
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew, files);
  EXPECT_EQ(kBadDataCode, failure.code());
  EXPECT_STREQ(kBadDataText, failure.what());
  EXPECT_EQ("verify", failure.step());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Lies, LyingMediumTest,
    ::testing::Values(
        LieCase{"FlippedLastByte", [](char* d, std::size_t* got,
                                      std::size_t) { d[*got - 1] ^= 0x20; }},
        LieCase{"DroppedLastByte",
                [](char*, std::size_t* got, std::size_t) { --*got; }},
        LieCase{"ExtraZeroByte", [](char* d, std::size_t* got,
                                    std::size_t) { d[(*got)++] = 0; }},
        LieCase{"NothingStored",
                [](char*, std::size_t* got, std::size_t) { *got = 0; }}),
    [](const auto& info) { return std::string(info.param.label); });

// The read-back compares across pieces and chunks: a file larger than one
// read, made of pieces of every size, passes whole and fails on one byte.
TEST_F(ReplaceFileAtomicallyTest, ReadBackComparesAcrossPiecesAndChunks) {
  const std::string big(3 << 20, 'b');
  const std::string_view pieces[] = {"ze\r\n", big, "", "\r\n", "\x01\xFF"};
  ReplaceFileAtomically(Target(), pieces);
  std::string joined;
  for (std::string_view piece : pieces) joined += piece;
  EXPECT_TRUE(joined == ReadFile(Target())) << "the file is not its pieces";

  struct TOneBadByte final : TForwardingFileSystem {
    int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
             std::size_t* got) override {
      const int error = real().Read(r, o, d, n, got);
      // One byte in the third megabyte, far from any piece's edge.
      if (o <= kBad && kBad < o + *got) d[kBad - o] = 'B';
      return error;
    }
    const std::uint64_t kBad = (2 << 20) + 12345;
  } files;
  WriteFile(Target(), kOld);
  try {
    ReplaceFileAtomically(Target(), pieces, files);
    ADD_FAILURE() << "a changed byte in the third megabyte passed";
  } catch (const TIoFailure& failure) {
    EXPECT_EQ(kBadDataCode, failure.code());
  }
  EXPECT_EQ(kOld, ReadFile(Target()));
}

// Leftovers of writers that are gone go before the write; names that only
// look like ours, and a running writer's file, stay.
TEST_F(ReplaceFileAtomicallyTest, RemovesLeftoversOfDeadWritersOnly) {
  const std::set<std::string> others = {
      ".bootini-ABCDEF0123456789.tmp",   // Not our hex.
      ".bootini-0123456789abcde.tmp",    // One digit short.
      ".bootini-0123456789abcdef.tmp~",  // Another tool's backup of one.
      "bootini-0123456789abcdef.tmp",    // No dot.
      "notes.tmp"};
  for (const std::string& name : others) WriteFile(folder_ / name, "keep");
  WriteFile(folder_ / ".bootini-0123456789abcdef.tmp", "leftover");
  WriteFile(folder_ / ".bootini-fedcba9876543210.tmp", "leftover");
  TFileHandle live = 0;
  const fs::path livePath = folder_ / ".bootini-00000000000000aa.tmp";
  ASSERT_EQ(0, RealFileSystem().CreateNew(livePath, &live));

  ReplaceFileAtomically(Target(), kNew);
  std::set<std::string> expected = others;
  expected.insert("boot.ini");
  expected.insert(livePath.filename().string());
  EXPECT_EQ(expected, ListFolder(folder_));

  // Closed, its writer is gone too.
  EXPECT_EQ(0, RealFileSystem().Close(live));
  ReplaceFileAtomically(Target(), kOld);
  expected.erase(livePath.filename().string());
  EXPECT_EQ(expected, ListFolder(folder_));
  EXPECT_EQ(kOld, ReadFile(Target()));
}

// The clean-up is no step of the write: when it fails, the write goes on.
TEST_F(ReplaceFileAtomicallyTest, FailingCleanUpDoesNotStopTheWrite) {
  struct TNoCleanUp final : TForwardingFileSystem {
    int ListFolder(const fs::path& f, std::vector<fs::path>* n) override {
      real().ListFolder(f, n);
      return listing ? 0 : kInjectedCode;
    }
    int RemoveAbandoned(const fs::path&) override { return kInjectedCode; }
    bool listing = false;
  } files;
  WriteFile(folder_ / ".bootini-0123456789abcdef.tmp", "leftover");
  ReplaceFileAtomically(Target(), kNew, files);
  files.listing = true;
  ReplaceFileAtomically(Target(), kOld, files);
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(
      (std::set<std::string>{".bootini-0123456789abcdef.tmp", "boot.ini"}),
      ListFolder(folder_));
}

// Where and in which order each OS step happens: the writer's steps on
// boot.ini in `card` (a path relative to the test's folder), once any link
// to it is followed.
std::vector<std::string> WriterSteps(const std::string& card) {
  const std::string file = card + "/boot.ini";
  const std::string temp = card + "/<temp>";
  return {"resolve " + file,
          "status " + file,
          "access " + file,
          "list " + card,
          "create " + temp,
          "write " + temp,
          "chmod " + temp,
          "sync folder " + card,
          "sync " + temp,
          "open uncached " + temp,
          "read " + temp,
          "read " + temp,
          "close " + temp,
          "hold " + file,
          "rename " + temp + " -> " + file,
          "sync " + file,
          "release " + file,
          "close " + file,
          "sync folder " + card};
}

struct StepsCase {
  const char* label;
  // The writer is given link/boot.ini, a symbolic link to
  // ../card/boot.ini, rather than card/boot.ini itself.
  bool throughALink;
  std::vector<std::string> steps;
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.label; }

class WriterStepsTest : public ReplaceFileAtomicallyTest,
                        public ::testing::WithParamInterface<StepsCase> {};

TEST_P(WriterStepsTest, RunInOrderInTheFolderOfTheFileWritten) {
  const StepsCase& c = GetParam();
  fs::create_directory(folder_ / "card");
  WriteFile(folder_ / "card" / "boot.ini", kOld);
  const fs::path given =
      folder_ / (c.throughALink ? "link" : "card") / "boot.ini";
  if (c.throughALink) {
    fs::create_directory(folder_ / "link");
    fs::create_symlink("../card/boot.ini", given);
  }
  TRecordingFileSystem files(folder_);
  ReplaceFileAtomically(given, kNew, files);
  EXPECT_EQ(c.steps, files.calls());
  EXPECT_EQ(kNew, ReadFile(folder_ / "card" / "boot.ini"));
  EXPECT_EQ(c.throughALink, fs::is_symlink(given));
}

std::vector<StepsCase> StepsCases() {
  std::vector<StepsCase> cases = {{"InItsFolder", false, WriterSteps("card")}};
#ifndef _WIN32
  // The temporary file and the folder flush belong to the folder of the
  // file the link names, not to the link's own folder.
  std::vector<std::string> link = {"resolve link/boot.ini", "status link/.",
                                   "status link/boot.ini"};
  for (const std::string& step : WriterSteps("link/../card")) {
    link.push_back(step);
  }
  cases.push_back({"ThroughALinkInAnotherFolder", true, link});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Targets, WriterStepsTest,
                         ::testing::ValuesIn(StepsCases()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace quillon
