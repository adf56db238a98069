/*
 * Supports tests that replace and read real files: a temporary folder, child processes that give
 * up root's rights, and two file systems to hand to the code under test. TFaultyFileSystem makes
 * one chosen call fail and passes the others on; TRecordingFileSystem logs each call it overrides,
 * in order, before making it. On POSIX a check run in a child gives its verdict as a string, which
 * Report turns into a pass, a skip or a failure.
 */
#include "testing/test_util.h"

#include "config/atomic_file.h"

#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quillon {

namespace fs = std::filesystem;

#ifndef _WIN32
// Runs `body` in a forked child and brings its string back through a pipe. Whatever the child
// changes about itself, such as its user, ends with it. GoogleTest failures noted in the child are
// lost too, so `body` has to put what went wrong into its string.
std::string InChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string report;
    // A standard exception becomes the report; let through, it would unwind into the child's copy
    // of the test program.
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
  // The end of the data comes only when no process holds the write end, hence the close of the
  // parent's copy just before. Reading has to precede waitpid: a report larger than the pipe can
  // hold would block the child in write while the parent waited for it to end.
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal ended the child. If that happened inside `body`, nothing was written yet and the
  // report is empty.
  if (!WIFEXITED(status)) return "child crashed: " + report;
  return report;
}

std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  // Without root there are no rights to give up, so `body` runs in this process.
  if (::geteuid() != 0) return body();
  return InChild([&]() -> std::string {
    // The user goes last, because once it is no longer root the process may not change its groups.
    // Setting the real, effective and saved ids together leaves no way back to root.
    if (::setgroups(0, nullptr) != 0 ||
        ::setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) !=
            0 ||
        ::setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) !=
            0) {
      return std::string("SKIP: cannot drop privileges: ") +
             std::strerror(errno);
    }
    return body();
  });
}

// An empty report passes, one that starts with "SKIP" skips, and any other text fails and is
// shown. GTEST_SKIP returns only from this function, so statements after the call in the test
// still run.
void Report(const std::string& report) {
  if (report.starts_with("SKIP")) GTEST_SKIP() << report;
  EXPECT_EQ("", report);
}
#endif

// An I/O error in the platform's own numbering: a Win32 code on Windows, an errno value elsewhere.
int InjectedCode() {
#ifdef _WIN32
  return ERROR_IO_DEVICE;
#else
  return EIO;
#endif
}

void TempFolderTest::SetUp() {
  std::random_device device;
  folder_ = std::filesystem::temp_directory_path() /
            ("quillon-test-" + std::to_string(device()) + "-" +
             std::to_string(device()));
  std::filesystem::create_directory(folder_);
}

void TempFolderTest::TearDown() {
  std::error_code ignored;
  // Puts back owner rights that a test took away, so that the folder can be emptied. Errors go to
  // `ignored`, so a failed cleanup does not fail the test.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Notes the failure but goes on: a file that cannot be opened reads as an empty string.
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.flush()) << "cannot write " << path;
}

std::set<std::string> ListFolder(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Fields not set here keep the values that TBootConfig starts with. The two colors differ, so a
// mix-up of text and background shows.
TBootConfig EightEmptyStrings() {
  TBootConfig config;
  config.bootDefault = 8;
  config.selectionDefault = 7;
  config.textColor = {31, 0, 0};
  config.backgroundColor = {0, 0, 31};
  return config;
}

// Only TIoFailure is caught; another exception passes through to the test.
TIoFailure ExpectReplaceFailure(const std::filesystem::path& target,
                                std::string_view bytes, TFileSystem& fs) {
  try {
    ReplaceFileAtomically(target, bytes, fs);
  } catch (const TIoFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "replacing " << target << " succeeded";
  return TIoFailure(0, "none");
}

// Decides whether this call is the one to fail. Calls of other kinds stop at the first comparison
// and leave count_ alone. With failing_ "write", nth_ 2 and count_ starting at 0, the first write
// goes through, the second fails and the third goes through again.
bool TFaultyFileSystem::Fault(const char* call) {
  if (failing_ != call || ++count_ != nth_) return false;
  // An assignment, not a comparison: it notes that the fault took place and returns true.
  return fired_ = true;
}

int TFaultyFileSystem::ReadLink(const fs::path& p, bool* l, fs::path* t) {
  return Fault("resolve") ? code_ : real().ReadLink(p, l, t);
}
int TFaultyFileSystem::Status(const fs::path& p, TFileStatus* s) {
  return Fault("status") ? code_ : real().Status(p, s);
}
int TFaultyFileSystem::CheckWritable(const fs::path& p) {
  return Fault("access") ? code_ : real().CheckWritable(p);
}
int TFaultyFileSystem::CreateNew(const fs::path& p, TFileHandle* h) {
  // On a fault the real call is not made, so no file is created and `h` stays as it was.
  return Fault("create") ? code_ : Opened(real().CreateNew(p, h));
}
int TFaultyFileSystem::Write(TFileHandle h, std::span<const std::string_view> p,
                             std::size_t* w) {
  return Fault("write") ? code_ : real().Write(h, p, w);
}
int TFaultyFileSystem::SetPermissions(TFileHandle h, std::uint32_t p) {
  return Fault("chmod") ? code_ : real().SetPermissions(h, p);
}
int TFaultyFileSystem::Sync(TFileHandle h) {
  return Fault("sync") ? code_ : real().Sync(h);
}
int TFaultyFileSystem::OpenUncached(const fs::path& p, TFileHandle* r) {
  // Shares the name "verify" with Read, and so its count: for one open followed by reads, nth_ 1
  // fails the open and nth_ 2 the first read.
  return Fault("verify") ? code_ : Opened(real().OpenUncached(p, r));
}
int TFaultyFileSystem::OpenForReading(const fs::path& p, TFileHandle* r,
                                      TFileStatus* s) {
  return Fault("open") ? code_ : Opened(real().OpenForReading(p, r, s));
}
int TFaultyFileSystem::Read(TFileHandle r, std::uint64_t o, char* d,
                            std::size_t n, std::size_t* got) {
  // The writer's read-back and the reader's reads are the same call.
  return Fault("verify") || Fault("read") ? code_
                                          : real().Read(r, o, d, n, got);
}
int TFaultyFileSystem::Rename(TFileHandle h, const fs::path& f,
                              const fs::path& t, bool r) {
  return Fault("rename") ? code_ : real().Rename(h, f, t, r);
}
int TFaultyFileSystem::Close(TFileHandle h) {
  // A failed close still releases the file, as the OS does.
  const int error = real().Close(h);
  // Lowered whether or not a fault follows, since the real close has already been made.
  --open_;
  return Fault("close") ? code_ : error;
}
int TFaultyFileSystem::Hold(const fs::path& p, TFileHandle* h) {
  return Fault("hold") ? code_ : Opened(real().Hold(p, h));
}
int TFaultyFileSystem::Release(TFileHandle h) {
  // As in Close, the real call comes first, so an injected failure does not leave the handle held.
  const int error = real().Release(h);
  --open_;
  return Fault("release") ? code_ : error;
}
int TFaultyFileSystem::SyncFolder(const fs::path& f) {
  return Fault("sync folder") ? code_ : real().SyncFolder(f);
}

// Makes log entries independent of where the test folder lies and of the temporary name chosen.
// With base_ "/t", "/t/a/x" becomes "a/x" and a temporary file beside it "a/<temp>". "/u/x" would
// be "../u/x", outside the base, and keeps its full path. The recursion ends only because "<temp>"
// must not itself count as a temporary name.
std::string TRecordingFileSystem::Name(
    const std::filesystem::path& path) const {
  if (IsTemporaryFileName(path.filename())) {
    return Name(path.parent_path() / "<temp>");
  }
  const std::filesystem::path relative = path.lexically_relative(base_);
  return relative.empty() || relative.native().starts_with(
                                 std::filesystem::path("..").native())
             ? path.generic_string()
             : relative.generic_string();
}

// Callers record before they make the real call, so a call that fails is in the log as well.
void TRecordingFileSystem::Record(const std::string& call,
                                  const std::filesystem::path& path) {
  calls_.push_back(call + " " + Name(path));
}

int TRecordingFileSystem::ReadLink(const std::filesystem::path& p, bool* l,
                                   std::filesystem::path* t) {
  Record("resolve", p);
  return real().ReadLink(p, l, t);
}
int TRecordingFileSystem::Status(const std::filesystem::path& p,
                                 TFileStatus* s) {
  Record("status", p);
  return real().Status(p, s);
}
int TRecordingFileSystem::CheckWritable(const std::filesystem::path& p) {
  Record("access", p);
  return real().CheckWritable(p);
}
int TRecordingFileSystem::ListFolder(const std::filesystem::path& f,
                                     std::vector<std::filesystem::path>* n) {
  Record("list", f);
  return real().ListFolder(f, n);
}
int TRecordingFileSystem::CreateNew(const std::filesystem::path& p,
                                    TFileHandle* h) {
  Record("create", p);
  const int error = real().CreateNew(p, h);
  // Later calls get only the handle, so its path is kept for their entries. After a failure there
  // is no new handle to remember.
  if (error == 0) handles_[*h] = p;
  return error;
}
int TRecordingFileSystem::Write(TFileHandle h,
                                std::span<const std::string_view> p,
                                std::size_t* w) {
  // The lookup adds an empty path for a handle that is not in the map, so the entry would then
  // lack a name.
  Record("write", handles_[h]);
  return real().Write(h, p, w);
}
int TRecordingFileSystem::SetPermissions(TFileHandle h, std::uint32_t p) {
  Record("chmod", handles_[h]);
  return real().SetPermissions(h, p);
}
int TRecordingFileSystem::Sync(TFileHandle h) {
  Record("sync", handles_[h]);
  return real().Sync(h);
}
int TRecordingFileSystem::OpenUncached(const std::filesystem::path& p,
                                       TFileHandle* r) {
  Record("open uncached", p);
  const int error = real().OpenUncached(p, r);
  if (error == 0) handles_[*r] = p;
  return error;
}
int TRecordingFileSystem::OpenForReading(const std::filesystem::path& p,
                                         TFileHandle* r, TFileStatus* s) {
  Record("open for reading", p);
  const int error = real().OpenForReading(p, r, s);
  if (error == 0) handles_[*r] = p;
  return error;
}
int TRecordingFileSystem::Read(TFileHandle r, std::uint64_t o, char* d,
                               std::size_t n, std::size_t* got) {
  Record("read", handles_[r]);
  return real().Read(r, o, d, n, got);
}
int TRecordingFileSystem::Rename(TFileHandle h, const std::filesystem::path& f,
                                 const std::filesystem::path& t, bool r) {
  calls_.push_back("rename " + Name(f) + " -> " + Name(t));
  const int error = real().Rename(h, f, t, r);
  // The open handle now belongs to the new name: after "rename a/<temp> -> a/x", closing it is
  // logged as "close a/x".
  if (error == 0) handles_[h] = t;
  return error;
}
int TRecordingFileSystem::Close(TFileHandle h) {
  Record("close", handles_[h]);
  // Forgotten after logging, which needs the path, and even if the close fails; the system may
  // give the same handle value to a later open.
  handles_.erase(h);
  return real().Close(h);
}
int TRecordingFileSystem::Hold(const std::filesystem::path& p, TFileHandle* h) {
  Record("hold", p);
  const int error = real().Hold(p, h);
  if (error == 0) handles_[*h] = p;
  return error;
}
int TRecordingFileSystem::Release(TFileHandle h) {
  Record("release", handles_[h]);
  handles_.erase(h);
  return real().Release(h);
}
int TRecordingFileSystem::SyncFolder(const std::filesystem::path& f) {
  Record("sync folder", f);
  return real().SyncFolder(f);
}
int TRecordingFileSystem::Remove(const std::filesystem::path& p) {
  Record("remove", p);
  return real().Remove(p);
}
// Logged as a single entry: what the real call does inside does not come back through this object.
int TRecordingFileSystem::RemoveAbandoned(const std::filesystem::path& p) {
  Record("remove abandoned", p);
  return real().RemoveAbandoned(p);
}

}  // namespace quillon
