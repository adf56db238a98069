// Real faults that only POSIX can make here: modes, links, other users and
// a full file system.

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

namespace fs = std::filesystem;

const std::string kOld = "old boot.ini, which must survive";
const std::string kNew = "the new content";

// Runs `body` in a forked child and returns what it reported: "" for
// success, "SKIP..." when the child could not set the case up, or a failure
// description. gtest assertions cannot cross the fork, hence the text.
std::string InChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("unexpected exception: ") + e.what();
    }
    ssize_t ignored = ::write(pipeFds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child crashed: " + report;
  return report;
}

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

// Root ignores file modes, so as root the body runs as "nobody".
std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  return InChild([&]() -> std::string {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0) {
      return std::string("SKIP: cannot drop privileges: ") +
             std::strerror(errno);
    }
    return body();
  });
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

void Report(const std::string& report) {
  if (report.starts_with("SKIP")) GTEST_SKIP() << report;
  EXPECT_EQ("", report);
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

// The temporary file and the folder flush belong to the folder of the file
// the link names, not to the link's own folder.
TEST_F(PosixReplaceTest, StepsRunInTheFolderOfTheFileALinkNames) {
  fs::create_directory(folder_ / "card");
  fs::create_directory(folder_ / "link");
  WriteFile(folder_ / "card" / "boot.ini", kOld);
  fs::create_symlink("../card/boot.ini", folder_ / "link" / "boot.ini");
  TRecordingFileSystem files(folder_);
  ReplaceFileAtomically(folder_ / "link" / "boot.ini", kNew, files);
  const std::string card = "link/../card/";
  const std::vector<std::string> expected = {
      "resolve link/boot.ini",
      "resolve " + card + "boot.ini",
      "status " + card + "boot.ini",
      "access " + card + "boot.ini",
      "list link/../card",
      "create " + card + "<temp>",
      "write " + card + "<temp>",
      "chmod " + card + "<temp>",
      "sync folder link/../card",
      "sync " + card + "<temp>",
      "open uncached " + card + "<temp>",
      "read " + card + "<temp>",
      "read " + card + "<temp>",
      "close " + card + "<temp>",
      "hold " + card + "boot.ini",
      "rename " + card + "<temp> -> " + card + "boot.ini",
      "sync " + card + "boot.ini",
      "release " + card + "boot.ini",
      "close " + card + "boot.ini",
      "sync folder link/../card"};
  EXPECT_EQ(expected, files.calls());
  EXPECT_EQ(kNew, ReadFile(folder_ / "card" / "boot.ini"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link" / "boot.ini"));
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
