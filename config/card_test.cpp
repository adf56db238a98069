// The writer on the kinds of medium users have, mounted through FUSE: a
// real FAT file system (fusefat on an image made by mkfs.vfat, read back by
// mtools, a second FAT implementation), and a card of the tests' own
// (lying_card.py) that changes bytes while reporting success. These need
// /dev/fuse and the packages that scripts/deps.sh installs for tests; they
// fail, not skip, without them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/atomic_file.h"
#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "testing/test_util.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kMountTimeout = std::chrono::seconds(20);

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char ch : arg)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Runs a command to its end (at most a minute); "" on success, otherwise
// the command and its output.
std::string RunCommand(const std::vector<std::string>& argv,
                       const fs::path& log, std::string* output = nullptr) {
  std::string command = "timeout -k 5 60";
  for (const std::string& arg : argv) command += " " + Quote(arg);
  const int status =
      std::system((command + " >" + Quote(log) + " 2>&1").c_str());
  const std::string text = ReadFile(log);
  if (output != nullptr) *output = text;
  if (status == 0) return "";
  return command + " failed (" + std::to_string(status) + "): " + text;
}

bool IsMounted(const fs::path& mountPoint) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    if (point == mountPoint.string()) return true;
  }
  return false;
}

// A FUSE daemon run in the foreground as a child, mounted on `mountPoint`
// until Unmount (or the end of the test).
class TFuseMount {
 public:
  TFuseMount(const std::vector<std::string>& argv, fs::path mountPoint,
             fs::path log)
      : mountPoint_(std::move(mountPoint)), log_(std::move(log)) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      std::vector<char*> args;
      for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    const auto deadline = Clock::now() + kMountTimeout;
    while (!IsMounted(mountPoint_)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = argv[0] + " ended without mounting: " + ReadFile(log_);
        return;
      }
      if (Clock::now() > deadline) {
        error_ = argv[0] + " did not mount in time: " + ReadFile(log_);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TFuseMount(const TFuseMount&) = delete;
  TFuseMount& operator=(const TFuseMount&) = delete;

  ~TFuseMount() { const std::string ignored = Unmount(); }

  // "" when mounted.
  const std::string& error() const { return error_; }

  // Unmounts and waits for the daemon to finish writing and end; "" when it
  // did.
  std::string Unmount() {
    std::string report;
    if (IsMounted(mountPoint_)) {
      report = RunCommand({"fusermount", "-u", mountPoint_.string()},
                          log_.string() + ".umount");
      if (!report.empty()) {
        RunCommand({"fusermount", "-u", "-z", mountPoint_.string()},
                   log_.string() + ".umount");
      }
    }
    if (pid_ > 0) {
      const auto deadline = Clock::now() + kMountTimeout;
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (Clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          report += " the file system did not end after its unmount;";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      pid_ = -1;
    }
    return report;
  }

 private:
  fs::path mountPoint_;
  fs::path log_;
  pid_t pid_ = -1;
  std::string error_;
};

TBootConfig LongNames(char fill, std::size_t size) {
  TBootConfig config = DefaultBootConfig();
  for (std::string& name : config.names) name.assign(size, fill);
  return config;
}

class FatCardTest : public TempFolderTest {};

// FAT holds no permissions: the replace must still go through, and the
// card's own FAT must agree on the bytes and the folder.
TEST_F(FatCardTest, TakesTwoWritesThatAnotherFatReaderReadsBack) {
  const fs::path image = folder_ / "card.img";
  const fs::path card = folder_ / "card";
  fs::create_directory(card);
  { std::ofstream(image).close(); }
  fs::resize_file(image, 16 << 20);
  ASSERT_EQ("", RunCommand({"/sbin/mkfs.vfat", "-F", "16", image.string()},
                           folder_ / "mkfs.log"));
  TFuseMount mount(
      {"fusefat", "-f", "-s", "-o", "rw+", image.string(), card.string()}, card,
      folder_ / "fusefat.log");
  ASSERT_EQ("", mount.error());

  TBootConfig config = DefaultBootConfig();
  WriteBootIni(card / "boot.ini", config);
  // A writer killed mid-write left this.
  WriteFile(card / ".bootini-00000000000000ab.tmp", std::string(9000, 'l'));
  config = LongNames('n', 3000);  // Several clusters.
  config.bootDefault = 3;
  WriteBootIni(card / "boot.ini", config);
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(card));
  ASSERT_EQ("", mount.Unmount());

  // fusefat leaves the FAT's reserved entry in a state that mtools would
  // refuse to read without this.
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  std::string listing, content;
  ASSERT_EQ("", RunCommand({"mdir", "-b", "-i", image.string(), "::/"},
                           folder_ / "mdir.log", &listing));
  EXPECT_EQ("::/boot.ini\n", listing);
  ASSERT_EQ("", RunCommand({"mtype", "-i", image.string(), "::/boot.ini"},
                           folder_ / "mtype.log", &content));
  EXPECT_TRUE(FormatBootIni(config) == content)
      << "mtype gave " << content.size() << " bytes, not the "
      << FormatBootIni(config).size() << " written";
}

// A card of the tests' own: files live in backing/, seen through card/.
class LyingCardTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    backing_ = folder_ / "backing";
    card_ = folder_ / "card";
    fs::create_directory(backing_);
    fs::create_directory(card_);
  }

  std::unique_ptr<TFuseMount> Mount(bool lie) {
    std::vector<std::string> argv = {"/usr/bin/python3", QUILLON_LYING_CARD};
    if (lie) argv.push_back("--lie");
    argv.push_back(backing_.string());
    argv.push_back(card_.string());
    return std::make_unique<TFuseMount>(argv, card_, folder_ / "card.log");
  }

  fs::path backing_;
  fs::path card_;
};

// The fixture itself: a read-back that trusts the page cache passes on this
// card although the stored bytes differ; only reads from the medium see it.
TEST_F(LyingCardTest, FoolsAReadBackFromThePageCache) {
  const auto mount = Mount(true);
  ASSERT_EQ("", mount->error());
  const std::string meant(5000, 'z');
  const fs::path file = card_ / "probe";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(static_cast<ssize_t>(meant.size()),
            ::write(fd, meant.data(), meant.size()));
  ASSERT_EQ(0, ::fsync(fd));
  std::string naive(meant.size(), '\0');
  ASSERT_EQ(static_cast<ssize_t>(meant.size()),
            ::pread(fd, naive.data(), naive.size(), 0));
  ::close(fd);
  EXPECT_TRUE(naive == meant) << "the naive read-back saw the lie";
  EXPECT_TRUE(ReadFile(file) == meant) << "a new open saw the lie";
  EXPECT_EQ('{', ReadFile(backing_ / "probe")[0]) << "the card did not lie";
}

TEST_F(LyingCardTest, ChangedBytesFailTheWriteAndKeepTheOldFile) {
  const std::string old = FormatBootIni(DefaultBootConfig());
  WriteFile(backing_ / "boot.ini", old);  // Under a page: stored as it is.
  const auto mount = Mount(true);
  ASSERT_EQ("", mount->error());
  try {
    WriteBootIni(card_ / "boot.ini", LongNames('n', 2000));
    ADD_FAILURE() << "the card changed a byte and the write succeeded";
  } catch (const TIoFailure& failure) {
    EXPECT_EQ(EIO, failure.code());
    EXPECT_STREQ("Erreur E/S 5", failure.what());
    EXPECT_EQ("verify", failure.step());
  }
  ASSERT_EQ("", mount->Unmount());
  EXPECT_EQ(old, ReadFile(backing_ / "boot.ini"));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(backing_))
      << "temporary file left behind";
}

TEST_F(LyingCardTest, HonestCardTakesTheFileByteForByte) {
  const auto mount = Mount(false);
  ASSERT_EQ("", mount->error());
  WriteBootIni(card_ / "boot.ini", DefaultBootConfig());
  const TBootConfig config = LongNames('n', 2000);
  WriteBootIni(card_ / "boot.ini", config);
  ASSERT_EQ("", mount->Unmount());
  EXPECT_TRUE(FormatBootIni(config) == ReadFile(backing_ / "boot.ini"))
      << "the stored file differs from the one written";
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(backing_));
}

}  // namespace
}  // namespace quillon
