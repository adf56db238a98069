// Real faults that only POSIX can make here: modes, links, other users and
// a full file system.

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "config/atomic_file.h"
#include "config/io_failure.h"
#include "testing/test_util.h"

namespace quillon {
namespace {

// A folder's flush fails with this code while it is not 0 (see fsync
// below), counted in gFolderFlushesFailed.
std::atomic<int> gFolderFlushCode{0};
std::atomic<int> gFolderFlushesFailed{0};

}  // namespace
}  // namespace quillon

// The OS call of the folder flush, failed on a folder's descriptor with the
// code a test sets: among the file systems here only /proc and /sys refuse
// a folder's flush (EINVAL, below), and no writer's folder is there. This
// program's own fsync comes before the C library's, for the core's calls
// too.
extern "C" int fsync(int fd) {
  using TFsync = int (*)(int);
  static const auto real =
      reinterpret_cast<TFsync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st;
  if (const int code = quillon::gFolderFlushCode.load();
      code != 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ++quillon::gFolderFlushesFailed;
    errno = code;
    return -1;
  }
  return real(fd);
}

namespace quillon {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "old boot.ini, which must survive";
const std::string kNew = "the new content";

// Mounts a 64 KiB tmpfs over `folder` in a mount namespace of the calling
// child's own, a card that fills up for real; "" on success, otherwise a
// SKIP report.
std::string MountTinyCard(const std::filesystem::path& folder) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string("SKIP: cannot mount a tmpfs: ") + std::strerror(errno);
  }
  return "";
}

// "" when the replacement fails with `code`, otherwise what went wrong.
std::string ExpectCode(const fs::path& target, const std::string& bytes,
                       int code) {
  try {
    ReplaceFileAtomically(target, bytes);
    return "replacing " + target.string() + " succeeded";
  } catch (const TIoFailure& failure) {
    if (failure.code() == code) return "";
    return "failed at " + failure.step() + " with " +
           std::to_string(failure.code()) + " (" + failure.what() +
           "), expected " + std::to_string(code);
  }
}

mode_t ModeOf(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

class PosixReplaceTest : public TempFolderTest {
 protected:
  fs::path Target() const { return folder_ / "boot.ini"; }
};

TEST_F(PosixReplaceTest, ExistingFileKeepsItsPermissionBits) {
  WriteFile(Target(), kOld);
  ASSERT_EQ(0, ::chmod(Target().c_str(), 0640));
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(0640u, ModeOf(Target()));
}

// Holding the old file across the rename needs no right to read it.
TEST_F(PosixReplaceTest, HoldNeedsNoRightToTheFile) {
  WriteFile(Target(), kOld);
  ASSERT_EQ(0, ::chmod(Target().c_str(), 0));
  ASSERT_EQ(0, ::chmod(folder_.c_str(), 0777));
  Report(AsUnprivilegedUser([&]() -> std::string {
    TFileHandle held = 0;
    const int error = RealFileSystem().Hold(Target(), &held);
    if (error != 0) return "hold failed: " + std::to_string(error);
    return RealFileSystem().Release(held) == 0 ? "" : "release failed";
  }));
}

// The held file is the one the rename replaces, and it outlives it.
TEST_F(PosixReplaceTest, HeldFileOutlivesTheRenameOverIt) {
  WriteFile(Target(), kOld);
  struct stat before;
  ASSERT_EQ(0, ::stat(Target().c_str(), &before));
  TFileHandle held = 0;
  ASSERT_EQ(0, RealFileSystem().Hold(Target(), &held));
  WriteFile(folder_ / "other", kNew);
  ASSERT_EQ(0, ::rename((folder_ / "other").c_str(), Target().c_str()));
  struct stat after;
  ASSERT_EQ(0, ::fstat(static_cast<int>(held), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(0u, after.st_nlink) << "the held file is not the replaced one";
  EXPECT_EQ(0, RealFileSystem().Release(held));
}

// A mode already right is not set again, so a file system that refuses
// every mode change cannot fail a write that changes none. The handle can
// ask but not change: any change it attempts fails.
TEST_F(PosixReplaceTest, SetPermissionsChangesNothingThatIsRight) {
  WriteFile(Target(), kOld);
  ASSERT_EQ(0, ::chmod(Target().c_str(), 0640));
  const int fd = ::open(Target().c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(0, RealFileSystem().SetPermissions(fd, 0640));
  EXPECT_EQ(EBADF, RealFileSystem().SetPermissions(fd, 0600));
  ::close(fd);
  EXPECT_EQ(0640u, ModeOf(Target()));
}

TEST_F(PosixReplaceTest, NewFileGetsTheUsualModeForNewFiles) {
  const mode_t mask = ::umask(027);
  ReplaceFileAtomically(Target(), kNew);
  ::umask(mask);
  EXPECT_EQ(0640u, ModeOf(Target()));
}

TEST_F(PosixReplaceTest, SymlinkChainReplacesTheFileItNamesAndStays) {
  WriteFile(folder_ / "real.ini", kOld);
  fs::create_symlink("real.ini", folder_ / "first");  // Relative link.
  fs::create_symlink(folder_ / "first", Target());    // Absolute link.
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(folder_ / "real.ini"));
  EXPECT_TRUE(fs::is_symlink(Target()));
  EXPECT_EQ(folder_ / "first", fs::read_symlink(Target()));
  EXPECT_EQ("real.ini", fs::read_symlink(folder_ / "first"));
  EXPECT_EQ((std::set<std::string>{"boot.ini", "first", "real.ini"}),
            ListFolder(folder_));
}

// Each link of a chain is read from its own folder: card/boot.ini names
// ../real/link, which names "card.ini" beside itself, in real/.
TEST_F(PosixReplaceTest, RelativeLinkChainAcrossFolders) {
  fs::create_directory(folder_ / "card");
  fs::create_directory(folder_ / "real");
  WriteFile(folder_ / "real" / "card.ini", kOld);
  fs::create_symlink("../real/link", folder_ / "card" / "boot.ini");
  fs::create_symlink("card.ini", folder_ / "real" / "link");
  ReplaceFileAtomically(folder_ / "card" / "boot.ini", kNew);
  EXPECT_EQ(kNew, ReadFile(folder_ / "real" / "card.ini"));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_ / "card"))
      << "a new file beside the first link";
  EXPECT_EQ((std::set<std::string>{"card.ini", "link"}),
            ListFolder(folder_ / "real"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "card" / "boot.ini"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "real" / "link"));
}

// A link in a sticky, world-writable folder (as /tmp) that another user
// planted there, naming the writer's own file: the kernel would refuse to
// open through it (fs.protected_symlinks), and so does the writer, which
// follows links itself. The writer is kUnprivilegedUser; the folder's owner
// and the planter are users of their own.
constexpr uid_t kFolderOwner = 4242;
constexpr uid_t kPlanter = 4343;

struct PlantedLinkCase {
  const char* label;
  mode_t folderMode;
  uid_t linkOwner;
  // Through a link of the writer's own, in the writer's own folder, first.
  bool chained;
  bool followed;
};

void PrintTo(const PlantedLinkCase& c, std::ostream* os) { *os << c.label; }

class PlantedLinkTest : public PosixReplaceTest,
                        public ::testing::WithParamInterface<PlantedLinkCase> {
};

TEST_P(PlantedLinkTest, IsFollowedOnlyWhereTheKernelWould) {
  const PlantedLinkCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the other users";
  const fs::path shared = folder_ / "shared";
  const fs::path home = folder_ / "home";
  fs::create_directory(shared);
  fs::create_directory(home);
  ASSERT_EQ(0, ::chmod(folder_.c_str(), 0755));
  ASSERT_EQ(0, ::chown(shared.c_str(), kFolderOwner, kFolderOwner));
  ASSERT_EQ(0, ::chmod(shared.c_str(), c.folderMode));
  ASSERT_EQ(0, ::chown(home.c_str(), kUnprivilegedUser, kUnprivilegedUser));
  const fs::path victim = home / "victim.ini";
  WriteFile(victim, kOld);
  ASSERT_EQ(0, ::chown(victim.c_str(), kUnprivilegedUser, kUnprivilegedUser));
  const fs::path planted = shared / "boot.ini";
  fs::create_symlink(victim, planted);
  ASSERT_EQ(0, ::lchown(planted.c_str(), c.linkOwner, c.linkOwner));
  fs::path target = planted;
  if (c.chained) {
    target = home / "boot.ini";
    fs::create_symlink(planted, target);
    ASSERT_EQ(0,
              ::lchown(target.c_str(), kUnprivilegedUser, kUnprivilegedUser));
  }

  Report(AsUnprivilegedUser([&] {
    if (!c.followed) return ExpectCode(target, kNew, EACCES);
    try {
      ReplaceFileAtomically(target, kNew);
      return std::string();
    } catch (const TIoFailure& failure) {
      return "failed at " + failure.step() + ": " + failure.what();
    }
  }));
  EXPECT_EQ(c.followed ? kNew : kOld, ReadFile(victim));
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(shared));
  const std::set<std::string> mine =
      c.chained ? std::set<std::string>{"boot.ini", "victim.ini"}
                : std::set<std::string>{"victim.ini"};
  EXPECT_EQ(mine, ListFolder(home)) << "temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, PlantedLinkTest,
    ::testing::Values(PlantedLinkCase{"AnotherUsersLink", 01777, kPlanter,
                                      false, false},
                      PlantedLinkCase{"AnotherUsersLinkFurtherDownAChain",
                                      01777, kPlanter, true, false},
                      PlantedLinkCase{"TheWritersOwnLink", 01777,
                                      kUnprivilegedUser, false, true},
                      PlantedLinkCase{"TheFolderOwnersLink", 01777,
                                      kFolderOwner, false, true},
                      PlantedLinkCase{"NotSticky", 0777, kPlanter, false, true},
                      PlantedLinkCase{"StickyButNotWorldWritable", 01775,
                                      kPlanter, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PosixReplaceTest, DanglingSymlinkCreatesTheFileItNames) {
  fs::create_directory(folder_ / "card");
  fs::create_symlink("card/boot.ini", Target());
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(folder_ / "card" / "boot.ini"));
  EXPECT_TRUE(fs::is_symlink(Target()));
}

// Up to 40 links are followed, as Linux itself does; the 41st is a loop.
TEST_F(PosixReplaceTest, FollowsFortyLinksAndNoMore) {
  WriteFile(folder_ / "real.ini", kOld);
  fs::path next = "real.ini";
  for (int i = 1; i <= 41; ++i) {
    const std::string name = "link" + std::to_string(i);
    fs::create_symlink(next, folder_ / name);
    next = name;
  }
  ReplaceFileAtomically(folder_ / "link40", kNew);
  EXPECT_EQ(kNew, ReadFile(folder_ / "real.ini"));
  EXPECT_EQ("", ExpectCode(folder_ / "link41", kOld, ELOOP));
  EXPECT_EQ(kNew, ReadFile(folder_ / "real.ini"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link1"));
}

TEST_F(PosixReplaceTest, SymlinkLoopFails) {
  fs::create_symlink("boot.ini", Target());
  EXPECT_EQ("", ExpectCode(Target(), kNew, ELOOP));
  EXPECT_TRUE(fs::is_symlink(Target()));
}

TEST_F(PosixReplaceTest, NeverRenamesOverAPipe) {
  ASSERT_EQ(0, ::mkfifo(Target().c_str(), 0644));
  EXPECT_EQ("", ExpectCode(Target(), kNew, EACCES));
  EXPECT_TRUE(fs::is_fifo(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(PosixReplaceTest, CreateNewRefusesALinkPlantedAtItsName) {
  const fs::path planted = folder_ / "planted";
  fs::create_symlink(folder_ / "victim", planted);
  TFileHandle handle;
  EXPECT_EQ(EEXIST, RealFileSystem().CreateNew(planted, &handle));
  EXPECT_FALSE(fs::exists(folder_ / "victim"));
}

TEST_F(PosixReplaceTest, ReadOnlyFileIsAccessDeniedAndUnchanged) {
  WriteFile(Target(), kOld);
  ASSERT_EQ(0, ::chmod(Target().c_str(), 0444));
  // The folder itself is open to all, so only the file's mode refuses.
  ASSERT_EQ(0, ::chmod(folder_.c_str(), 0777));
  Report(AsUnprivilegedUser([&] {
    std::string report = ExpectCode(Target(), kNew, EACCES);
    if (report.empty() && ListFolder(folder_).size() != 1) {
      report = "temporary file left behind";
    }
    return report;
  }));
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(0444u, ModeOf(Target()));
}

TEST_F(PosixReplaceTest, ReadOnlyFolderIsAccessDeniedAndLeavesTheFile) {
  WriteFile(Target(), kOld);
  ASSERT_EQ(0, ::chmod(Target().c_str(), 0666));
  ASSERT_EQ(0, ::chmod(folder_.c_str(), 0555));
  Report(AsUnprivilegedUser([&] {
    return ExpectCode(Target(), kNew, EACCES) +
           ExpectCode(folder_ / "new.ini", kNew, EACCES);
  }));
  ::chmod(folder_.c_str(), 0755);
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(PosixReplaceTest, FullDiskKeepsTheOldFile) {
  // A tiny tmpfs, mounted in a mount namespace of the child's own.
  Report(InChild([&]() -> std::string {
    if (std::string skip = MountTinyCard(folder_); !skip.empty()) return skip;
    ReplaceFileAtomically(Target(), kOld);
    std::string report = ExpectCode(Target(), std::string(1 << 20, 'n'),
                                    ENOSPC);
    if (ReadFile(Target()) != kOld) report += " old content lost;";
    if (ListFolder(folder_) != std::set<std::string>{"boot.ini"}) {
      report += " temporary file left behind;";
    }
    // With the room back, the same write goes through.
    ReplaceFileAtomically(Target(), kNew);
    if (ReadFile(Target()) != kNew) report += " later write failed;";
    return report;
  }));
}

// What the folder's flush gives when its file system cannot flush a folder
// is no failure: its renames are as durable as they get. Any other code
// fails the write, a card set read-only (EROFS, as the kernel does to a
// FAT it finds damaged) among them: the rename may not be on it.
struct FolderFlushCase {
  const char* label;
  int code;
  const char* text;  // Of the failure; nullptr: no failure.
};

void PrintTo(const FolderFlushCase& c, std::ostream* os) { *os << c.label; }

class FolderFlushTest : public PosixReplaceTest,
                        public ::testing::WithParamInterface<FolderFlushCase> {
};

TEST_P(FolderFlushTest, FailsTheWriteUnlessTheFileSystemCannotFlushFolders) {
  const FolderFlushCase& c = GetParam();
  WriteFile(Target(), kOld);
  gFolderFlushesFailed = 0;
  gFolderFlushCode = c.code;
  std::string failed;
  try {
    ReplaceFileAtomically(Target(), kNew);
  } catch (const TIoFailure& failure) {
    failed = failure.step() + " " + std::to_string(failure.code()) + " " +
             failure.what();
  }
  gFolderFlushCode = 0;
  if (c.text == nullptr) {
    EXPECT_EQ("", failed);
    EXPECT_EQ(2, gFolderFlushesFailed.load()) << "not both folder flushes";
    EXPECT_EQ(kNew, ReadFile(Target()));
  } else {
    EXPECT_EQ("sync folder " + std::to_string(c.code) + " " + c.text, failed);
    EXPECT_EQ(1, gFolderFlushesFailed.load());
    EXPECT_EQ(kOld, ReadFile(Target()));
  }
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
}

// ENOTSUP is EOPNOTSUPP on Linux.
INSTANTIATE_TEST_SUITE_P(
    Codes, FolderFlushTest,
    ::testing::Values(FolderFlushCase{"Einval", EINVAL, nullptr},
                      FolderFlushCase{"Enotsup", ENOTSUP, nullptr},
                      FolderFlushCase{"Erofs", EROFS,
                                      "Acc\xC3\xA8s au fichier refus\xC3\xA9"},
                      FolderFlushCase{"Eio", EIO, "Erreur E/S 5"},
                      FolderFlushCase{"Enospc", ENOSPC, "Disque plein"}),
    [](const auto& info) { return std::string(info.param.label); });

// The real thing: Linux's /proc refuses a folder's flush with EINVAL.
TEST(PosixFileSystemTest, AFolderThatCannotBeFlushedIsNoFailure) {
  const int fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_EQ(-1, ::fsync(fd)) << "/proc took the flush: no proof";
  EXPECT_EQ(EINVAL, errno);
  ::close(fd);
  EXPECT_EQ(0, RealFileSystem().SyncFolder("/proc"));
}

// Another process's writer, stopped while its temporary file is open: left
// alone while it runs, removed by the next write once it was killed.
TEST_F(PosixReplaceTest, KilledWritersFileGoesLiveWritersFileStays) {
  int ready[2];
  ASSERT_EQ(0, ::pipe(ready));
  const fs::path temp = folder_ / ".bootini-00000000000000aa.tmp";
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    TFileHandle handle;
    const char ok = RealFileSystem().CreateNew(temp, &handle) == 0 ? 'y' : 'n';
    ssize_t ignored = ::write(ready[1], &ok, 1);
    (void)ignored;
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(1, ::read(ready[0], &ok, 1));
  ::close(ready[0]);
  ASSERT_EQ('y', ok) << "the writer could not create its file";

  ReplaceFileAtomically(Target(), kOld);
  EXPECT_EQ((std::set<std::string>{temp.filename().string(), "boot.ini"}),
            ListFolder(folder_))
      << "a running writer's file was removed";

  ::kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(writer, ::waitpid(writer, &status, 0));
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "a killed writer's file was left";
  EXPECT_EQ(kNew, ReadFile(Target()));
}

// Two writers in the same folder at once: each one's clean-up must leave
// the other's temporary file alone, so every write succeeds. (On Windows
// two writers of one file refuse each other with a sharing violation.)
TEST_F(PosixReplaceTest, WritersSideBySideNeverRemoveEachOthersFile) {
  constexpr int kWrites = 100;
  std::atomic<int> failures{0};
  std::string firstFailure;
  std::mutex mutex;
  const auto writer = [&](const std::string& content) {
    for (int i = 0; i < kWrites; ++i) {
      try {
        ReplaceFileAtomically(Target(), content);
      } catch (const TIoFailure& failure) {
        std::lock_guard<std::mutex> lock(mutex);
        if (failures++ == 0)
          firstFailure = failure.step() + ": " + failure.what();
      }
    }
  };
  std::thread first(writer, kOld);
  std::thread second(writer, kNew);
  first.join();
  second.join();
  EXPECT_EQ(0, failures.load()) << "first failure at " << firstFailure;
  const std::string content = ReadFile(Target());
  EXPECT_TRUE(content == kOld || content == kNew) << content;
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

TEST_F(PosixReplaceTest, CardFullOfLeftoversStillTakesTheNewFile) {
  Report(InChild([&]() -> std::string {
    if (std::string skip = MountTinyCard(folder_); !skip.empty()) return skip;
    ReplaceFileAtomically(Target(), kOld);
    // Leftovers until the card is full.
    const std::string block(4096, 'l');
    for (int i = 0;; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, ".bootini-%016x.tmp", i);
      const int fd = ::open((folder_ / name).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) break;
      const bool full = ::write(fd, block.data(), block.size()) !=
                        static_cast<ssize_t>(block.size());
      ::close(fd);
      if (full) break;
      if (i == 1000) return "the tmpfs never filled";
    }
    std::string report;
    ReplaceFileAtomically(Target(), kNew);
    if (ReadFile(Target()) != kNew) report += " new content missing;";
    if (ListFolder(folder_) != std::set<std::string>{"boot.ini"}) {
      report += " leftovers remain;";
    }
    return report;
  }));
}

}  // namespace
}  // namespace quillon
