// Real faults that only Windows can make here: file attributes, other
// handles on the target, names the file system refuses, wide names and a
// card at the root of a drive.

#include "config/long_path_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <functional>
#include <future>
#include <random>
#include <set>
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

const std::string kOld = "old boot.ini, which must survive";
const std::string kNew = "the new content";
constexpr const char kDenied[] = "Acc\xC3\xA8s au fichier refus\xC3\xA9";

DWORD AttributesOf(const fs::path& path) {
  return win32::Attributes(TWin32Path(path));
}

bool SetAttributesOf(const fs::path& path, DWORD attributes) {
  return win32::SetAttributes(TWin32Path(path), attributes);
}

class WindowsReplaceTest : public TempFolderTest {
 protected:
  fs::path Target() const { return folder_ / "boot.ini"; }
};

TEST_F(WindowsReplaceTest, ReadOnlyFileIsAccessDeniedAndUnchanged) {
  WriteFile(Target(), kOld);
  ASSERT_TRUE(SetAttributesOf(Target(), FILE_ATTRIBUTE_READONLY));
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew);
  EXPECT_EQ(ERROR_ACCESS_DENIED, failure.code())
      << failure.step();
  EXPECT_STREQ(kDenied, failure.what());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_TRUE(AttributesOf(Target()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
  SetAttributesOf(Target(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsReplaceTest, ExistingFileKeepsItsAttributes) {
  WriteFile(Target(), kOld);
  ASSERT_TRUE(
      SetAttributesOf(Target(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                  FILE_ATTRIBUTE_ARCHIVE},
            AttributesOf(Target()));
  SetAttributesOf(Target(), FILE_ATTRIBUTE_NORMAL);
}

// What a replacement gets of the attributes of the file it replaces:
// hidden, system and not content indexed, and the archive bit, set
// whatever it was (the content changed since the last backup). Wine keeps
// only hidden, system and archive, which the test above sees on the file.
struct AttributesCase {
  const char* label;
  DWORD replaced;
  DWORD replacement;
};

void PrintTo(const AttributesCase& c, std::ostream* os) { *os << c.label; }

class ReplacementAttributesTest
    : public ::testing::TestWithParam<AttributesCase> {};

TEST_P(ReplacementAttributesTest, AreTheKeptOnesAndArchive) {
  EXPECT_EQ(GetParam().replacement, ReplacementPermissions(GetParam().replaced))
      << std::hex << ReplacementPermissions(GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, ReplacementAttributesTest,
    ::testing::Values(
        AttributesCase{"Normal", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
        AttributesCase{"Archive", FILE_ATTRIBUTE_ARCHIVE,
                       FILE_ATTRIBUTE_ARCHIVE},
        AttributesCase{"Hidden", FILE_ATTRIBUTE_HIDDEN,
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        AttributesCase{"System", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        AttributesCase{
            "NotContentIndexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE},
        AttributesCase{"AllThree",
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                           FILE_ATTRIBUTE_ARCHIVE},
        // What the file's storage says of it, or a state of the old file
        // only: never the new one's.
        AttributesCase{"Others",
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_TEMPORARY |
                           FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_COMPRESSED |
                           FILE_ATTRIBUTE_ENCRYPTED |
                           FILE_ATTRIBUTE_SPARSE_FILE |
                           FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN,
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE}),
    [](const auto& info) { return std::string(info.param.label); });

// Attributes already right are not set again: Wine on a FAT card mounted
// through FUSE fails every change ("Erreur E/S 31"). Under Wine, Linux's
// /proc is such a file system (it refuses every mode change), and
// /proc/self/comm a writable file on it.
TEST(WindowsFileSystemTest, SetPermissionsChangesNothingThatIsRight) {
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ==
      nullptr) {
    GTEST_SKIP() << "needs Wine's view of Linux's /proc";
  }
  HANDLE file = win32::Open(
      TWin32Path(L"Z:\\proc\\self\\comm"), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << ::GetLastError();
  const auto handle = reinterpret_cast<TFileHandle>(file);
  EXPECT_EQ(0, RealFileSystem().SetPermissions(handle, FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_NE(0, RealFileSystem().SetPermissions(
                   handle, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN))
      << "the file system took the change: no proof of the skip";
  ::CloseHandle(file);
}

TEST_F(WindowsReplaceTest, NewFileGetsNoAttributesOfItsOwn) {
  ReplaceFileAtomically(Target(), kNew);
  EXPECT_EQ(kNew, ReadFile(Target()));
  const DWORD attributes = AttributesOf(Target());
  EXPECT_EQ(0u, attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM))
      << std::hex << attributes;
}

// Another program has the target open, and its sharing forbids us to write
// it or to replace it.
struct HeldCase {
  const char* label;
  DWORD access;
  DWORD sharing;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.label; }

class HeldOpenTest : public WindowsReplaceTest,
                     public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldOpenTest, IsAccessDeniedAndLeavesTheFile) {
  WriteFile(Target(), kOld);
  HANDLE other =
      win32::Open(TWin32Path(Target()), GetParam().access, GetParam().sharing,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, other) << ::GetLastError();
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew);
  ::CloseHandle(other);
  EXPECT_EQ(ERROR_SHARING_VIOLATION, failure.code())
      << failure.step();
  EXPECT_STREQ(kDenied, failure.what());
  EXPECT_EQ(kOld, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Handles, HeldOpenTest,
    ::testing::Values(
        HeldCase{"ReaderSharingOnlyReads", GENERIC_READ, FILE_SHARE_READ},
        HeldCase{"ReaderSharingNoDelete", GENERIC_READ,
                 FILE_SHARE_READ | FILE_SHARE_WRITE},
        HeldCase{"WriterSharingAll", GENERIC_WRITE,
                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}),
    [](const auto& info) { return std::string(info.param.label); });

// Another process that holds a file open, sharing nothing, from Take()
// until Release(), as a virus scanner or the indexer does for a moment
// (file_holder_win.cpp, beside this program).
class THolder {
 public:
  explicit THolder(const fs::path& file) {
    std::random_device device;
    const std::wstring stem = L"Local\\quillon-holder-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(device());
    const std::wstring names[] = {stem + L"-take", stem + L"-held",
                                  stem + L"-release"};
    HANDLE* events[] = {&take_, &held_, &release_};
    for (int i = 0; i < 3; ++i) {
      *events[i] = ::CreateEventW(nullptr, TRUE, FALSE, names[i].c_str());
    }
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path helper =
        fs::path(std::wstring(self, length)).parent_path() / L"file_holder.exe";
    std::wstring command =
        L"\"" + helper.native() + L"\" \"" + file.native() + L"\"";
    for (const std::wstring& name : names) command += L" " + name;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ =
        ::CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr,
                         FALSE, 0, nullptr, nullptr, &startup, &process_);
  }

  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  ~THolder() {
    Release();
    if (started_) {
      ::CloseHandle(process_.hThread);
      ::CloseHandle(process_.hProcess);
    }
    for (HANDLE event : {take_, held_, release_}) {
      if (event != nullptr) ::CloseHandle(event);
    }
  }

  // True once the file is held; false when the holder could not hold it.
  bool Take() {
    if (!started_) return false;
    ::SetEvent(take_);
    const HANDLE either[] = {held_, process_.hProcess};
    return ::WaitForMultipleObjects(2, either, FALSE, 30 * 1000) ==
           WAIT_OBJECT_0;
  }

  // Returns once the holder has closed the file and ended.
  void Release() {
    ::SetEvent(release_);
    if (started_) ::WaitForSingleObject(process_.hProcess, 30 * 1000);
  }

 private:
  HANDLE take_ = nullptr;
  HANDLE held_ = nullptr;
  HANDLE release_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
};

// The holder takes the file before the write or the read reaches it, or
// just before the write's rename; it lets go 200 ms after the call met it,
// or never (the call fails once its bound has passed).
struct HeldForAMomentCase {
  const char* label;
  bool reading;
  bool atTheRename;
  bool letsGo;
};

void PrintTo(const HeldForAMomentCase& c, std::ostream* os) { *os << c.label; }

class HeldForAMomentTest
    : public WindowsReplaceTest,
      public ::testing::WithParamInterface<HeldForAMomentCase> {};

TEST_P(HeldForAMomentTest, IsWaitedForUpToTheBound) {
  const HeldForAMomentCase& c = GetParam();
  TBootConfig before = DefaultBootConfig();
  TBootConfig after = before;
  after.names[0] = "written while held";
  WriteBootIni(Target(), before);
  THolder holder(Target());
  if (!c.atTheRename) {
    ASSERT_TRUE(holder.Take()) << "the holder did not hold";
  }

  // Says when the call meets the held file; takes it for the rename.
  struct THooks final : TForwardingFileSystem {
    THooks(THolder& holder, bool atTheRename)
        : holder(holder), atTheRename(atTheRename) {}
    int CheckWritable(const fs::path& p) override {
      if (!atTheRename) Meet();
      return real().CheckWritable(p);
    }
    int OpenForReading(const fs::path& p, TFileHandle* r,
                       TFileStatus* s) override {
      Meet();
      return real().OpenForReading(p, r, s);
    }
    int Hold(const fs::path& p, TFileHandle* h) override {
      if (atTheRename) taken = holder.Take();
      return real().Hold(p, h);
    }
    int Rename(TFileHandle h, const fs::path& f, const fs::path& t,
               bool r) override {
      if (atTheRename) Meet();
      return real().Rename(h, f, t, r);
    }
    void Meet() {
      if (!met.exchange(true)) meeting.set_value();
    }
    THolder& holder;
    bool atTheRename;
    std::atomic<bool> met{false};
    std::promise<void> meeting;
    bool taken = false;
  } files(holder, c.atTheRename);
  std::future<void> meets = files.meeting.get_future();

  auto call = std::async(std::launch::async, [&]() -> int {
    try {
      if (c.reading) {
        return ReadBootIni(Target(), files) == before ? 0 : -1;
      }
      WriteBootIni(Target(), after, files);
      return 0;
    } catch (const TIoFailure& failure) {
      return failure.code();
    }
  });
  ASSERT_EQ(std::future_status::ready, meets.wait_for(std::chrono::seconds(30)))
      << "the call never reached the file";
  const auto metAt = std::chrono::steady_clock::now();
  if (c.letsGo) {
    // How long the other program keeps the file: a moment, well within the
    // bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.Release();
  }
  ASSERT_EQ(std::future_status::ready, call.wait_for(std::chrono::seconds(30)))
      << "the call still waits";
  const int code = call.get();
  const auto waited = std::chrono::steady_clock::now() - metAt;
  if (c.atTheRename) {
    EXPECT_TRUE(files.taken) << "the holder did not hold";
  }
  if (c.letsGo) {
    EXPECT_EQ(0, code) << (code == -1 ? "read other values" : "failed");
  } else {
    EXPECT_EQ(ERROR_SHARING_VIOLATION, code);
    EXPECT_GE(waited, std::chrono::milliseconds(kHeldFileRetryMs - 100))
        << "gave up before the bound";
  }
  holder.Release();
  const bool written = c.letsGo && !c.reading;
  EXPECT_EQ(FormatBootIni(written ? after : before), ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldForAMomentTest,
    ::testing::Values(
        HeldForAMomentCase{"WriteWhileHeld", false, false, true},
        HeldForAMomentCase{"WriteWhileHeldAtTheRename", false, true, true},
        HeldForAMomentCase{"ReadWhileHeld", true, false, true},
        HeldForAMomentCase{"WriteWhileHeldForGood", false, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Another program changes the target between the writer's look at it and
// the rename: a new name it created meanwhile is never replaced (the
// writer fails, and that program's file stays); an existing file it
// removed is still replaced, the new file taking the free name.
struct MeanwhileCase {
  const char* label;
  bool existing;
  int code;  // The write's failure, 0 for none.
  const char* text;
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.label; }

class MeanwhileTest : public WindowsReplaceTest,
                      public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(MeanwhileTest, TheRenameReplacesOnlyWhatTheWriterSaw) {
  const MeanwhileCase& c = GetParam();
  const std::string theirs = "another program's boot.ini";
  if (c.existing) WriteFile(Target(), kOld);
  struct TJustBeforeTheRename final : TForwardingFileSystem {
    int Rename(TFileHandle h, const fs::path& f, const fs::path& t,
               bool r) override {
      meanwhile();
      return real().Rename(h, f, t, r);
    }
    std::function<void()> meanwhile;
  } files;
  files.meanwhile = [&] {
    if (c.existing) {
      EXPECT_TRUE(win32::Remove(TWin32Path(Target()))) << ::GetLastError();
    } else {
      WriteFile(Target(), theirs);
    }
  };
  int code = 0;
  std::string text;
  try {
    ReplaceFileAtomically(Target(), kNew, files);
  } catch (const TIoFailure& failure) {
    code = failure.code();
    text = failure.what();
    EXPECT_EQ("rename", failure.step());
  }
  EXPECT_EQ(c.code, code);
  EXPECT_EQ(c.text, text);
  EXPECT_EQ(c.code == 0 ? kNew : theirs, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_))
      << "temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MeanwhileTest,
    ::testing::Values(MeanwhileCase{"NewNameCreatedMeanwhile", false,
                                    ERROR_ALREADY_EXISTS, "Erreur E/S 183"},
                      MeanwhileCase{"ExistingFileRemovedMeanwhile", true, 0,
                                    ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A read-only file is refused at once: only a held file is waited for.
TEST_F(WindowsReplaceTest, ReadOnlyFileIsRefusedWithoutWaiting) {
  WriteFile(Target(), kOld);
  ASSERT_TRUE(SetAttributesOf(Target(), FILE_ATTRIBUTE_READONLY));
  const auto start = std::chrono::steady_clock::now();
  const TIoFailure failure = ExpectReplaceFailure(Target(), kNew);
  // A call that waited would have taken the whole bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(kHeldFileRetryMs));
  EXPECT_EQ(ERROR_ACCESS_DENIED, failure.code());
  SetAttributesOf(Target(), FILE_ATTRIBUTE_NORMAL);
}

// Names that fail before any file is made.
struct BadPathCase {
  const char* label;
  const wchar_t* relative;
  DWORD code;
  const char* text;
};

void PrintTo(const BadPathCase& c, std::ostream* os) { *os << c.label; }

class BadPathTest : public WindowsReplaceTest,
                    public ::testing::WithParamInterface<BadPathCase> {};

TEST_P(BadPathTest, FailsAndCreatesNothing) {
  const TIoFailure failure =
      ExpectReplaceFailure(folder_ / GetParam().relative, kNew);
  EXPECT_EQ(GetParam().code, static_cast<DWORD>(failure.code()))
      << failure.step();
  EXPECT_STREQ(GetParam().text, failure.what());
  EXPECT_TRUE(ListFolder(folder_).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, BadPathTest,
    ::testing::Values(
        BadPathCase{"MissingFolder", L"missing\\boot.ini", ERROR_PATH_NOT_FOUND,
                    "Nom de fichier incorrect"},
        BadPathCase{"WildcardInName", L"boot?.ini", ERROR_INVALID_NAME,
                    "Nom de fichier incorrect"},
        // A device, never opened: a serial port can wait for good.
        BadPathCase{"DeviceName", L"Aux.ini", ERROR_ACCESS_DENIED, kDenied}),
    [](const auto& info) { return std::string(info.param.label); });

// Folder names beyond ASCII, one of them outside every Western code page:
// the path must stay wide from the caller to the OS.
class WideNameTest : public WindowsReplaceTest,
                     public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(WideNameTest, WritesAndReplacesTheSameBytes) {
  const fs::path card = folder_ / GetParam();
  ASSERT_TRUE(win32::MakeFolder(TWin32Path(card))) << ::GetLastError();
  const fs::path target = card / L"boot.ini";
  TBootConfig config = DefaultBootConfig();
  WriteBootIni(target, config);
  config.names[0] = "\xE9t\xE9";
  WriteBootIni(target, config);
  EXPECT_EQ(FormatBootIni(config), ReadFile(target));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(card));
}

INSTANTIATE_TEST_SUITE_P(Folders, WideNameTest,
                         ::testing::Values(L"\u00E9t\u00E9",
                                           L"\u03BA\u03AC\u03C1\u03C4\u03B1"),
                         [](const auto& info) {
                           return "Folder" + std::to_string(info.index);
                         });

// A card folder deep enough that boot.ini's path is `length` characters:
// exactly MAX_PATH, the first length Windows refuses without the literal
// form, or past it with the folder's own path past it too. Every call of
// the writer and the reader meets the path, the clean-up of a leftover
// and the removal of a failed write's temporary file included, and the
// wrappers refuse any of them that missed the form, as Windows would.
class LongPathTest : public WindowsReplaceTest,
                     public ::testing::WithParamInterface<std::size_t> {
 protected:
  void TearDown() override {
    for (const fs::path& file : files_) win32::Remove(TWin32Path(file));
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
      EXPECT_TRUE(win32::RemoveFolder(TWin32Path(*folder)))
          << "a file left in " << folder->native().size() << " characters";
    }
    WindowsReplaceTest::TearDown();
  }

  // Folders under folder_ down to a card folder in which boot.ini's path
  // is `length` characters long.
  fs::path DeepCard(std::size_t length) {
    const std::size_t cardLength = length - std::wcslen(L"\\boot.ini");
    fs::path card = folder_;
    while (card.native().size() < cardLength) {
      // Up to 40 characters a folder; the last one takes what is left.
      const std::size_t left = cardLength - card.native().size() - 1;
      const std::size_t size = left > 60 ? 40 : left;
      card /= std::wstring(size, L'a' + folders_.size() % 26);
      if (!win32::MakeFolder(TWin32Path(card))) {
        ADD_FAILURE() << ::GetLastError() << " at " << card.native().size()
                      << " characters";
        return {};
      }
      folders_.push_back(card);
    }
    EXPECT_EQ(cardLength, card.native().size());
    return card;
  }

  std::vector<fs::path> folders_;
  std::vector<fs::path> files_;
};

TEST_P(LongPathTest, WritesReplacesAndReadsBack) {
  const fs::path card = DeepCard(GetParam());
  ASSERT_FALSE(card.empty());
  const fs::path target = card / L"boot.ini";
  ASSERT_EQ(GetParam(), target.native().size());
  files_.push_back(target);
  // A killed writer's leftover, for the clean-up to remove.
  const fs::path leftover = card / L".bootini-0123456789abcdef.tmp";
  files_.push_back(leftover);
  HANDLE file = win32::Open(TWin32Path(leftover), GENERIC_WRITE, 0, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << ::GetLastError();
  ::CloseHandle(file);

  TBootConfig config = DefaultBootConfig();
  WriteBootIni(target, config);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, AttributesOf(leftover))
      << "the leftover stayed";
  // A failed write removes its temporary file.
  TBootConfig failed = config;
  failed.names[1] = "never written";
  TFaultyFileSystem failing("verify");
  EXPECT_THROW(WriteBootIni(target, failed, failing), TIoFailure);
  config.names[2] = "deep";
  WriteBootIni(target, config);
  EXPECT_EQ(FormatBootIni(config), FormatBootIni(ReadBootIni(target)));
  // Nothing but boot.ini in the card folder.
  WIN32_FIND_DATAW entry;
  HANDLE find = win32::FindFirst(TWin32Path(card / L"*"), &entry);
  ASSERT_NE(INVALID_HANDLE_VALUE, find) << ::GetLastError();
  std::set<std::wstring> names;
  do {
    names.insert(entry.cFileName);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  EXPECT_EQ((std::set<std::wstring>{L".", L"..", L"boot.ini"}), names);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPathTest,
                         ::testing::Values(std::size_t{MAX_PATH},
                                           std::size_t{MAX_PATH + 60}),
                         [](const auto& info) {
                           return std::to_string(info.param) + "Characters";
                         });

TEST_F(WindowsReplaceTest, BareNameLivesInTheCurrentFolder) {
  wchar_t previous[MAX_PATH];
  ASSERT_NE(0u, ::GetCurrentDirectoryW(MAX_PATH, previous));
  ASSERT_TRUE(::SetCurrentDirectoryW(folder_.c_str()));
  WriteFile(Target(), kOld);
  ReplaceFileAtomically(L"boot.ini", kNew);
  ::SetCurrentDirectoryW(previous);
  EXPECT_EQ(kNew, ReadFile(Target()));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

// A card shows up as the root of a drive: the temporary file and the folder
// flush go to the root itself. Under Wine, C: is the prefix of this build;
// on a real Windows a drive root is not ours to write, so it is skipped.
TEST(WindowsDriveRootTest, FileAtTheRootOfADrive) {
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ==
      nullptr) {
    GTEST_SKIP() << "writes to C:\\, done under Wine only";
  }
  std::random_device device;
  const fs::path target =
      L"C:\\quillon-test-" + std::to_wstring(device()) + L".ini";
  ASSERT_EQ(fs::path(L"C:\\"), target.parent_path());
  ReplaceFileAtomically(target, kOld);
  ReplaceFileAtomically(target, kNew);
  EXPECT_EQ(kNew, ReadFile(target));
  for (const auto& entry : fs::directory_iterator(L"C:\\")) {
    EXPECT_FALSE(IsTemporaryFileName(entry.path().filename()))
        << "temporary file left behind";
  }
  win32::Remove(TWin32Path(target));
}

}  // namespace
}  // namespace quillon
