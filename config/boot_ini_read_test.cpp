/*
 * Tests the reader of boot.ini against real files and, for the less reachable cases, against file
 * systems that record, count or fail the calls passing through them. Records written by the real
 * writer must come back equal, while damaged files, oversized files and names that are no regular
 * file must be refused with an exact message. The recorded calls and counted bytes also show how
 * little was read before a refusal. Most tests work on a boot.ini in the temporary folder of their
 * fixture, and the damaged files are cut from one default file built at startup.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "config/boot_ini.h"
#include "config/io_failure.h"
#include "testing/test_util.h"

#ifdef _WIN32
#include "config/long_path_win.h"
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillon {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// UTF-8 for "Accès au fichier refusé". The tests expect this one text both for a Windows sharing
// violation and for EACCES on POSIX.
constexpr const char kDenied[] = "Acc\xC3\xA8s au fichier refus\xC3\xA9";

// Must stay above kColors and kMalformed: globals of one source file are initialized from top to
// bottom, and both are computed from this string.
const std::string kDefaultFile = FormatBootIni(DefaultBootConfig());

// ---------------------------------------------------------------------------
// Round trips through the real writer.

struct RoundTripCase {
  // Also the name of the test, so it must be unique in the table and hold only letters, digits and
  // underscores.
  const char* label;
  TBootConfig config;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

TBootConfig OddLengths() {
  TBootConfig config = EightEmptyStrings();
  config.names = {"X", "abc", "", "12345"};
  config.paths = {"gp:\\a", "", "b", "gp:\\gpmm\\x.fxe"};
  return config;
}

TBootConfig EveryHighByte() {
  TBootConfig config = DefaultBootConfig();
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    // The 128 bytes are dealt out by remainder, 32 to each name, behind the default text. Where
    // char is signed they are negative, which would upset a reader that compares or widens them
    // carelessly.
    config.names[byte % kCustomEntries] += static_cast<char>(byte);
  }
  config.paths[2] = "gp:\\\xC9t\xE9\\\x81\x8D\x8F\x90\x9D";
  return config;
}

TBootConfig ControlAndNulBytes() {
  TBootConfig config = DefaultBootConfig();
  // The s suffix keeps the length of the literal; as a plain C string it would end at the first
  // NUL and leave just "a". 0x1A is in the text because a Windows stream in text mode takes it for
  // the end of the file.
  config.names[0] = "a\0b\tc\x1A\x7F"s;
  // One NUL byte, not an empty string.
  config.paths[3] = "\0"s;
  return config;
}

// (1, 8, 6) is the word 0x0A0D, little-endian the bytes CR LF; behind an
// empty last path the file then ends in three CR LF.
TBootConfig ColorsThatLookLikeLineBreaks() {
  TBootConfig config = EightEmptyStrings();
  config.bootDefault = 0;
  config.selectionDefault = 0;
  config.textColor = {1, 8, 6};
  config.backgroundColor = {1, 8, 6};
  return config;
}

TBootConfig ColorsWithLoneBreakBytes() {
  TBootConfig config = OddLengths();
  config.textColor = {0, 0, 6};        // 0x000D: CR, then 0x00.
  config.backgroundColor = {1, 0, 5};  // 0x080B: 0x0B, then 0x08.
  // The space at the end must come back too: the reader may not trim a line.
  config.paths[3] = "ends in a space ";
  return config;
}

const RoundTripCase kRoundTrips[] = {
    {"Defaults", DefaultBootConfig()},
    {"EightEmptyStrings", EightEmptyStrings()},
    {"OddLengths", OddLengths()},
    {"EveryHighByte", EveryHighByte()},
    {"ControlAndNulBytes", ControlAndNulBytes()},
    {"ColorsThatLookLikeLineBreaks", ColorsThatLookLikeLineBreaks()},
    {"ColorsWithLoneBreakBytes", ColorsWithLoneBreakBytes()},
};

class ReadBootIniRoundTripTest
    : public TempFolderTest,
      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ReadBootIniRoundTripTest, ReadsBackWhatTheWriterWrote) {
  // This goes through a file on the real file system, so a translation of line breaks or a cut at
  // 0x1A would show as well as a parsing fault.
  const fs::path path = folder_ / "boot.ini";
  WriteBootIni(path, GetParam().config);
  EXPECT_EQ(GetParam().config, ReadBootIni(path));
}

INSTANTIATE_TEST_SUITE_P(Table, ReadBootIniRoundTripTest,
                         ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.label; });

// Runs in memory, with no file. All 72 pairs of keys are tried, then color values from both ends
// of the range.
TEST(ParseBootIniTest, EveryKeyAndChannelValue) {
  TBootConfig config = DefaultBootConfig();
  for (int boot = 0; boot <= 8; ++boot) {
    for (int selection = 0; selection <= 7; ++selection) {
      config.bootDefault = boot;
      config.selectionDefault = selection;
      ASSERT_EQ(config, ParseBootIni(FormatBootIni(config)))
          << "keys " << boot << ", " << selection;
    }
  }
  for (int value = 0; value <= 31; ++value) {
    // The channels differ from one another in nearly every round, so a swap of channels or of the
    // two colors cannot pass: for 31 the text color is {31, 0, 15} and the background {0, 10, 31}.
    // Over the loop red, green and blue each take all values 0..31 in one of the colors.
    config.textColor = {value, 31 - value, value / 2};
    config.backgroundColor = {31 - value, value / 3, value};
    ASSERT_EQ(config, ParseBootIni(FormatBootIni(config))) << value;
  }
}

TEST(ParseBootIniTest, ColorWordsWithBitZeroClearStillRead) {
  // 0x0000, and 0x0D0A: little-endian LF CR, bit 0 clear.
  const TBootConfig config =
      ParseBootIni("ze\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x00\x00\x0A\x0D"s);
  EXPECT_EQ((TBootColor{0, 0, 0}), config.textColor);
  // 0x0D0A >> 11 is 1, (0x0D0A >> 6) & 31 is 52 & 31 = 20, and (0x0D0A >> 1) & 31 is 5.
  EXPECT_EQ((TBootColor{1, 20, 5}), config.backgroundColor);
  // Writing sets bit 0 again: 0x0000 becomes 0x0001 and 0x0D0A becomes 0x0D0B. Such a file is
  // therefore read without complaint but not reproduced byte for byte.
  EXPECT_EQ("ze\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x01\x00\x0B\x0D"s,
            FormatBootIni(config));
}

// ---------------------------------------------------------------------------
// Files that are no boot.ini, and where each stops being one.

struct MalformedCase {
  const char* label;
  // A std::string and not a C string, since the color words and some of the cases contain NUL
  // bytes.
  std::string bytes;
  // The whole text of what(), compared exactly.
  const char* where;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.label; }

// The default file with `count` bytes at `pos` replaced by `with`.
std::string Defaults(std::size_t pos, std::size_t count, std::string with) {
  // A count of 0 inserts and an empty `with` deletes. The copy is what changes; kDefaultFile stays
  // as it is for the other cases.
  return std::string(kDefaultFile).replace(pos, count, with);
}

// Where line `line` (2..9) of the default file ends: its CR.
std::size_t EndOfLine(int line) {
  std::size_t end = 2;
  for (int i = 2; i <= line; ++i) end = kDefaultFile.find('\r', end + 2);
  return end;
}

// Offset of the first color byte, which is also where a tenth line would start.
const std::size_t kColors = kDefaultFile.size() - 4;

const MalformedCase kMalformed[] = {
    {"Empty", "", "the file is empty"},
    {"UnknownBootKey", Defaults(0, 1, "q"), "first byte 'q' is no boot key"},
    {"BootKeyPastH", Defaults(0, 1, "i"), "first byte 'i' is no boot key"},
    {"CapitalBootKey", Defaults(0, 1, "Z"), "first byte 'Z' is no boot key"},
    {"ByteOrderMark", "\xEF\xBB\xBF" + kDefaultFile,
     "first byte 0xEF is no boot key"},
    {"LineBreakFirst", "\r\n" + kDefaultFile, "first byte 0x0D is no boot key"},
    {"OnlyTheBootKey", "z", "the file ends after the boot key"},
    {"SelectorAsSelection", Defaults(1, 1, "z"),
     "second byte 'z' is no selection key"},
    {"SelectionPastH", Defaults(1, 1, "i"),
     "second byte 'i' is no selection key"},
    {"SelectionIsNul", Defaults(1, 1, "\0"s),
     "second byte 0x00 is no selection key"},
    {"OnlyTheKeys", "ze", "line 1 has no CR LF after the keys"},
    {"ThirdKey", Defaults(2, 0, "a"), "line 1 has no CR LF after the keys"},
    {"UnixLineBreaks", Defaults(2, 1, ""),
     "line 1 has no CR LF after the keys"},
    {"EndsInsideLine6", kDefaultFile.substr(0, EndOfLine(6) - 3),
     "line 6 has no CR LF"},
    {"EndsAfterLine5", kDefaultFile.substr(0, EndOfLine(5) + 2),
     "line 6 has no CR LF"},
    {"Line9HasNoLineBreak", Defaults(EndOfLine(9), 2, ""),
     "line 9 has no CR LF"},
    {"LineFeedAlone", Defaults(EndOfLine(3), 1, ""),
     "line 3 has an LF without CR"},
    {"LineFeedInsideAName", Defaults(6, 0, "\n"),
     "line 2 has an LF without CR"},
    {"CarriageReturnAlone", Defaults(EndOfLine(7) + 1, 1, ""),
     "line 7 has a CR without LF"},
    {"EndsBetweenCrAndLf", kDefaultFile.substr(0, EndOfLine(9) + 1),
     "line 9 has a CR without LF"},
    {"NoColors", kDefaultFile.substr(0, kColors),
     "0 bytes after the last line, 4 expected"},
    {"OneColorByte", kDefaultFile.substr(0, kColors + 1),
     "1 byte after the last line, 4 expected"},
    {"ThreeColorBytes", kDefaultFile.substr(0, kColors + 3),
     "3 bytes after the last line, 4 expected"},
    {"ByteAfterTheColors", kDefaultFile + "x",
     "5 bytes after the last line, 4 expected"},
    {"TenthLine", Defaults(kColors, 0, "gp:\\extra\r\n"),
     "15 bytes after the last line, 4 expected"},
};

class MalformedBootIniTest
    : public TempFolderTest,
      public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedBootIniTest, IsRefusedSayingWhere) {
  const MalformedCase& c = GetParam();
  const fs::path path = folder_ / "boot.ini";
  WriteFile(path, c.bytes);
  try {
    // Reaching the next statement means that the damaged file was accepted. A TIoFailure is not
    // caught below, so it fails the test as an unexpected exception.
    const TBootConfig config = ReadBootIni(path);
    ADD_FAILURE() << "read as a boot.ini, for instance names[0] = \""
                  << config.names[0] << "\"";
  } catch (const TMalformedBootIni& refused) {
    EXPECT_STREQ(c.where, refused.what());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedBootIniTest,
                         ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Size.

class ReadBootIniSizeTest : public TempFolderTest {
 protected:
  // A well-formed boot.ini of `size` bytes whose first name is NUL bytes,
  // made sparse so that even a huge one costs nothing to make.
  fs::path SparseBootIni(std::uintmax_t size) {
    const fs::path path = folder_ / "boot.ini";
    const std::string tail =
        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x01\x00\xFF\xFF"s;
    WriteFile(path, "ze\r\n");
    fs::resize_file(path, size - tail.size());
    // The in flag keeps the existing content, which an output stream opened without it would
    // truncate; ate puts the tail at the end.
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::ate);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    // Flushing here brings a failed write to light at once, instead of losing it in the destructor
    // of the stream.
    EXPECT_TRUE(out.flush()) << "cannot append to " << path;
    return path;
  }
};

TEST_F(ReadBootIniSizeTest, FourNamesOf16MiBReadBack) {
  TBootConfig config = DefaultBootConfig();
  // 16 << 20 is 16777216 bytes, so the four names make 64 MiB, half of the default bound.
  for (std::string& name : config.names) name.assign(16 << 20, 'n');
  const fs::path path = folder_ / "boot.ini";
  WriteBootIni(path, config);
  EXPECT_TRUE(config == ReadBootIni(path));
}

TEST_F(ReadBootIniSizeTest, TheLimitIsTheLargestFileRead) {
  const TBootConfig config = ReadBootIni(SparseBootIni(kMaxBootIniSize));
  // The bound is inclusive: a file of exactly kMaxBootIniSize bytes is read, and the name has the
  // full length that SparseBootIni gave it.
  EXPECT_EQ(kMaxBootIniSize - 24, config.names[0].size());
  EXPECT_EQ(std::string(32, '\0'), config.names[0].substr(0, 32));
}

TEST_F(ReadBootIniSizeTest, LargerFilesAreRefusedUnread) {
  // One byte over the bound is the tightest case.
  std::vector<std::uintmax_t> sizes = {std::uintmax_t{kMaxBootIniSize} + 1};
#ifndef _WIN32
  // A terabyte would take minutes to read, and more memory than there is.
  // (Only POSIX makes such a file sparse without asking.)
  sizes.push_back(std::uintmax_t{1} << 40);
#endif
  for (const std::uintmax_t size : sizes) {
    // A new recorder for each size, so that the calls compared below belong to one read. Making
    // the sparse file does not go through it.
    TRecordingFileSystem files(folder_);
    try {
      ReadBootIni(SparseBootIni(size), files);
      ADD_FAILURE() << "read a file of " << size << " bytes";
    } catch (const TMalformedBootIni& refused) {
      EXPECT_STREQ(
          "the file is larger than 128 MiB, the most a boot.ini may hold",
          refused.what());
    }
    // No read stands between the two calls, so the size reported on opening decided the refusal,
    // and the file was closed all the same.
    EXPECT_EQ((std::vector<std::string>{"open for reading boot.ini",
                                        "close boot.ini"}),
              files.calls())
        << "a file of " << size << " bytes";
  }
}

// The caller's own bound, and how the refusal says it.
struct BoundCase {
  std::size_t bound;
  // The size as it stands in the middle of the message.
  const char* refusal;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.bound; }

// Derives from the size fixture to make its files with SparseBootIni.
class ReadBootIniBoundTest : public ReadBootIniSizeTest,
                             public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ReadBootIniBoundTest, TakesTheBoundAndRefusesOneByteMoreUnread) {
  const BoundCase& c = GetParam();
  // The bound itself is still accepted. The smallest one, 100, leaves a name of 76 bytes.
  EXPECT_EQ(c.bound - 24,
            ReadBootIni(SparseBootIni(c.bound), RealFileSystem(), c.bound)
                .names[0]
                .size());
  // Created after the accepted read, which used the real file system, so it records the refused
  // read alone.
  TRecordingFileSystem files(folder_);
  try {
    ReadBootIni(SparseBootIni(c.bound + 1), files, c.bound);
    ADD_FAILURE() << "read a file of " << c.bound + 1 << " bytes";
  } catch (const TMalformedBootIni& refused) {
    EXPECT_EQ("the file is larger than "s + c.refusal +
                  ", the most a boot.ini may hold",
              refused.what());
  }
  EXPECT_EQ(
      (std::vector<std::string>{"open for reading boot.ini", "close boot.ini"}),
      files.calls());
}

// 1536 is one and a half KiB and must be given in bytes, as the message uses a larger unit only
// for whole multiples. 1024 is the smallest bound that is given in KiB.
INSTANTIATE_TEST_SUITE_P(Bounds, ReadBootIniBoundTest,
                         ::testing::Values(BoundCase{100, "100 bytes"},
                                           BoundCase{1024, "1 KiB"},
                                           BoundCase{1536, "1536 bytes"},
                                           BoundCase{3 << 20, "3 MiB"}),
                         [](const auto& info) {
                           // The bound is the whole test name, so no bound may appear twice.
                           return std::to_string(info.param.bound);
                         });

// Counts the bytes read; with `hideSizes`, says of every file that it is
// empty, as Linux's /proc and some FUSE file systems do of files that are
// not.
class TCountingReads final : public TForwardingFileSystem {
 public:
  explicit TCountingReads(bool hideSizes) : hideSizes_(hideSizes) {}

  int OpenForReading(const fs::path& p, TFileHandle* r,
                     TFileStatus* s) override {
    const int error = real().OpenForReading(p, r, s);
    // Only the reported size is changed; the content stays readable, so the reader has to find the
    // true end by reading.
    if (error == 0 && hideSizes_) s->size = 0;
    return error;
  }
  int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
           std::size_t* got) override {
    const int error = real().Read(r, o, d, n, got);
    // Adds what really arrived, not the `n` asked for; a failed read adds nothing.
    if (error == 0) bytes += *got;
    return error;
  }

  // Public so that a test can read the total after the call.
  std::size_t bytes = 0;

 private:
  bool hideSizes_;
};

// A file whose size is not known before it is read is read to its end up
// to the bound, and refused at the first byte past it.
TEST_F(ReadBootIniSizeTest, UnsizedFileIsCutAtTheBound) {
  constexpr std::size_t kBound = 200 * 1024;  // Past the first chunk read.
  TCountingReads whole(true);
  // A size of 0 must not be taken for an empty file: the record comes back complete.
  EXPECT_EQ(kBound - 24,
            ReadBootIni(SparseBootIni(kBound), whole, kBound).names[0].size());
  // Each byte is fetched once, with nothing read again after a buffer grows.
  EXPECT_EQ(kBound, whole.bytes);

  TCountingReads cut(true);
  EXPECT_THROW(ReadBootIni(SparseBootIni(kBound + 100), cut, kBound),
               TMalformedBootIni);
  // One byte past the bound proves the file too large, and the other 99 are left unread.
  EXPECT_EQ(kBound + 1, cut.bytes) << "read past the bound";
}

#ifndef _WIN32
// Linux's /proc says its files are empty; this one holds a line for each
// mapping of the process, many more than 100 bytes.
TEST_F(ReadBootIniSizeTest, ProcFileIsCutAtTheBound) {
  // No need to hide sizes here, as /proc itself reports 0.
  TCountingReads files(false);
  try {
    ReadBootIni("/proc/self/maps", files, 100);
    ADD_FAILURE() << "read /proc/self/maps whole";
  } catch (const TMalformedBootIni& refused) {
    EXPECT_STREQ(
        "the file is larger than 100 bytes, the most a boot.ini may hold",
        refused.what());
  }
  // 100 allowed bytes and the one that shows there are more.
  EXPECT_EQ(101u, files.bytes);
}
#endif

// ---------------------------------------------------------------------------
// I/O failures, real ones.

class ReadBootIniFailureTest : public TempFolderTest {
 protected:
  // Returns the failure so that the caller can check its code and text. If the read succeeds, the
  // test is marked as failed and a dummy with code 0 comes back, so the checks of the caller still
  // run. A TMalformedBootIni is not caught and fails the test as an unexpected exception.
  TIoFailure ExpectFailure(const fs::path& path) {
    try {
      ReadBootIni(path);
    } catch (const TIoFailure& failure) {
      return failure;
    }
    ADD_FAILURE() << "reading " << path << " succeeded";
    return TIoFailure(0, "none");
  }
};

TEST_F(ReadBootIniFailureTest, MissingFile) {
  const TIoFailure failure = ExpectFailure(folder_ / "boot.ini");
#ifdef _WIN32
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, failure.code());
#else
  EXPECT_EQ(ENOENT, failure.code());
#endif
  // The code differs between the platforms, but the text must be the same.
  EXPECT_STREQ("Fichier introuvable", failure.what());
}

// ---------------------------------------------------------------------------
// Names that are no regular file: refused unread, and at once, whatever
// waits behind them.

struct NotAFileCase {
  const char* label;
  // Makes the thing in `folder` and returns its path; what must stay open
  // meanwhile (a pipe's writer) goes to `keep`.
  fs::path (*make)(const fs::path& folder, std::vector<TFileHandle>* keep);
  // The whole text of what(), as the kind of thing alone decides it.
  const char* refusal;
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.label; }

// A TFileHandle carries a HANDLE on Windows and a file descriptor elsewhere, so closing one means
// converting it back.
void CloseKept(TFileHandle handle) {
#ifdef _WIN32
  ::CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
  ::close(static_cast<int>(handle));
#endif
}

class NotAFileTest : public TempFolderTest,
                     public ::testing::WithParamInterface<NotAFileCase> {
 protected:
  // The kept handles are closed before the teardown of the base class runs.
  void TearDown() override {
    for (TFileHandle handle : keep_) CloseKept(handle);
    TempFolderTest::TearDown();
  }

  // Each handle in here is still to be closed exactly once; whoever closes one earlier must also
  // remove it.
  std::vector<TFileHandle> keep_;
};

TEST_P(NotAFileTest, IsRefusedUnreadAndAtOnce) {
  const NotAFileCase& c = GetParam();
  const fs::path path = c.make(folder_, &keep_);
  // An empty path is how the make functions report that the system refused a step.
  ASSERT_FALSE(path.empty()) << "cannot make the case";
  TRecordingFileSystem files(folder_);
  // launch::async forces a thread of its own; a deferred call would not start until get() and the
  // deadline would mean nothing. Each expected outcome becomes a string, so that one comparison
  // covers them. The lambda refers to `path` and `files`, which are declared before `reading` and
  // so outlive it: the destructor of this future waits for the thread.
  auto reading = std::async(std::launch::async, [&]() -> std::string {
    try {
      ReadBootIni(path, files);
      return "read as a boot.ini";
    } catch (const TMalformedBootIni& refused) {
      return refused.what();
    } catch (const TIoFailure& failure) {
      return "I/O failure at " + failure.step() + ": " + failure.what();
    }
  });
  // A deadline for a read that waits, so that it fails instead of hanging.
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "still reading after 30 s";
    // With the last writer gone, a reader stuck on a pipe gets its end of file, so get() below can
    // return.
    for (TFileHandle handle : keep_) CloseKept(handle);  // Its end of file.
    // Otherwise TearDown would close the same handles a second time, and might hit a handle that
    // has since been given to something else.
    keep_.clear();
  }
  EXPECT_EQ(c.refusal, reading.get());
  // The single call is the open. A read or a close after it would count as a second one, so the
  // refusal has to come out of the open itself, with no handle left to the caller. ASSERT stops
  // here because the next check uses the first element.
  ASSERT_EQ(1u, files.calls().size())
      << "read, or left open: " << testing::PrintToString(files.calls());
  EXPECT_TRUE(files.calls()[0].starts_with("open for reading"))
      << files.calls()[0];
}

fs::path MakeFolder(const fs::path& folder, std::vector<TFileHandle>*) {
  // The folder bears the name of the file, so nothing but its kind can give it away.
  fs::create_directory(folder / "boot.ini");
  return folder / "boot.ini";
}

#ifdef _WIN32

bool UnderWine() {
  // The ntdll of Wine exports this function and that of Windows does not.
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"),
                          "wine_get_version") != nullptr;
}

// A named pipe whose server never writes.
fs::path MakeSilentPipe(const fs::path&, std::vector<TFileHandle>* keep) {
  std::random_device device;
  // Pipe names are shared by the whole machine, so a random number keeps runs at the same time
  // from meeting on one name.
  const std::wstring name =
      L"\\\\.\\pipe\\quillon-test-" + std::to_wstring(device());
  // Outbound means that the server writes and the client reads, so a client may open the pipe for
  // reading and would then wait for bytes that never come.
  HANDLE server =
      ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) return {};
  keep->push_back(reinterpret_cast<TFileHandle>(server));
  return name;
}

std::vector<NotAFileCase> NotAFileCases() {
  std::vector<NotAFileCase> cases = {
      {"Folder", MakeFolder, "it is a folder"},
      {"SilentPipe", MakeSilentPipe, "it is a pipe"},
      // Refused by the name alone: opened, the missing folder would fail.
      {"DeviceNameInAMissingFolder",
       [](const fs::path& folder, std::vector<TFileHandle>*) {
         // Windows reserves COM1 in any case and with any extension.
         return folder / L"missing" / L"Com1.ini";
       },
       "it is a device"},
      {"DeviceNameWithSpaces",
       [](const fs::path& folder, std::vector<TFileHandle>*) {
         // The part before the first dot, without its trailing space, is the reserved name AUX.
         return folder / L"aux .boot.ini";
       },
       "it is a device"},
  };
  if (UnderWine()) {
    // Linux's endless device through Wine, a device by its handle's type.
    cases.push_back({"LinuxDevZero",
                     [](const fs::path&, std::vector<TFileHandle>*) {
                       // Wine maps drive Z: to the root of the Linux file system by default.
                       return fs::path(L"Z:\\dev\\zero");
                     },
                     "it is a device"});
  }
  return cases;
}

#else

// A FIFO, with `writer` set a writer that never writes.
fs::path MakeFifo(const fs::path& folder, std::vector<TFileHandle>* keep,
                  bool writer) {
  const fs::path path = folder / "boot.ini";
  // This creates the pipe only. Opening it for reading in the usual blocking way would wait until
  // a writer appears.
  if (::mkfifo(path.c_str(), 0644) != 0) return {};
  if (writer) {
    // Read and write: no open of one end waits for the other.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {};
    // From here on the fixture owns the descriptor and closes it in TearDown.
    keep->push_back(fd);
  }
  return path;
}

fs::path MakeSocket(const fs::path& folder, std::vector<TFileHandle>* keep) {
  const fs::path path = folder / "boot.ini";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  // Handed over before the steps that can fail, so the early returns below leak nothing.
  keep->push_back(fd);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for a NUL behind it, hence >= and not >. The NUL itself comes from the
  // zeroed struct, as copy() writes none.
  if (path.native().size() >= sizeof address.sun_path) return {};
  path.native().copy(address.sun_path, path.native().size());
  // bind() is what creates the socket file at the path; listen() makes it a socket that takes
  // connections.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
          0 ||
      ::listen(fd, 1) != 0) {
    return {};
  }
  return path;
}

std::vector<NotAFileCase> NotAFileCases() {
  return {
      {"Folder", MakeFolder, "it is a folder"},
      {"DevZero",
       [](const fs::path&, std::vector<TFileHandle>*) {
         return fs::path("/dev/zero");
       },
       "it is a device"},
      {"DevNull",
       [](const fs::path&, std::vector<TFileHandle>*) {
         // Reading this one would end at once and look like an empty file, so the message shows
         // that the kind was checked and not the content.
         return fs::path("/dev/null");
       },
       "it is a device"},
      {"FifoWithoutWriter",
       [](const fs::path& folder, std::vector<TFileHandle>* keep) {
         // The case where a blocking open would hang.
         return MakeFifo(folder, keep, false);
       },
       "it is a pipe"},
      {"FifoWithSilentWriter",
       [](const fs::path& folder, std::vector<TFileHandle>* keep) {
         // Here an open succeeds at once and a blocking read would hang instead.
         return MakeFifo(folder, keep, true);
       },
       "it is a pipe"},
      {"Socket", MakeSocket, "it is a socket"},
  };
}

#endif

// Called while the tests are being registered; the things themselves are made later, when each
// test calls make().
INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileTest,
                         ::testing::ValuesIn(NotAFileCases()),
                         [](const auto& info) { return info.param.label; });

// Each OS call of the reader fails in turn, on a good boot.ini: the
// failure carries its code, whatever came before it is dropped, and no file
// is left open.
struct ReadStepCase {
  const char* label;
  // The call that is made to fail, not the step that the failure reports: that is "read" for all
  // rows.
  const char* step;
  int nth;  // Which call of that step fails, from 1.
  int code;
};

void PrintTo(const ReadStepCase& c, std::ostream* os) { *os << c.label; }

#ifdef _WIN32
// The code of an interrupted call. The table expects it to reach the caller like any other code,
// though only one call fails and a second try would succeed.
constexpr int kInterruptedCode = ERROR_OPERATION_ABORTED;
#else
constexpr int kInterruptedCode = EINTR;
#endif

class ReadBootIniFailingStepTest
    : public TempFolderTest,
      public ::testing::WithParamInterface<ReadStepCase> {};

TEST_P(ReadBootIniFailingStepTest, CarriesTheCodeAndClosesTheFile) {
  const ReadStepCase& c = GetParam();
  const fs::path path = folder_ / "boot.ini";
  WriteFile(path, kDefaultFile);
  // The good file is written before this exists, so the count of calls starts with those of the
  // reader.
  TFaultyFileSystem files(c.step, c.nth, c.code);
  try {
    const TBootConfig config = ReadBootIni(path, files);
    ADD_FAILURE() << "read despite the failure, names[0] = \""
                  << config.names[0] << "\"";
  } catch (const TIoFailure& failure) {
    EXPECT_EQ(c.code, failure.code());
    EXPECT_EQ("read", failure.step());
  }
  // Makes sure that the failure seen is the injected one and not an earlier one of another origin.
  EXPECT_TRUE(files.fired()) << c.step << " #" << c.nth << " never came";
  // Holds for the row with the failing close too: the handle must not stay counted as open.
  EXPECT_EQ(0, files.open()) << "the file was left open";
}

// Read #1 gets the whole file, #2 finds its end.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ReadBootIniFailingStepTest,
    ::testing::Values(
        ReadStepCase{"Open", "open", 1, InjectedCode()},
        ReadStepCase{"FirstRead", "read", 1, InjectedCode()},
        ReadStepCase{"FirstReadInterrupted", "read", 1, kInterruptedCode},
        ReadStepCase{"ReadAtTheEnd", "read", 2, InjectedCode()},
        ReadStepCase{"CloseAfterAWholeRead", "close", 1, InjectedCode()}),
    [](const auto& info) { return std::string(info.param.label); });

#ifdef _WIN32

TEST_F(ReadBootIniFailureTest, HeldOpenByAProgramThatSharesNothing) {
  const fs::path path = folder_ / "boot.ini";
  WriteFile(path, kDefaultFile);
  // A share mode of 0 makes Windows refuse all other opens of the file while this handle exists.
  HANDLE other = win32::Open(TWin32Path(path), GENERIC_READ, 0, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, other) << ::GetLastError();
  const TIoFailure failure = ExpectFailure(path);
  ::CloseHandle(other);
  // Checked after the other handle is closed, so nothing holds the file when the test ends.
  EXPECT_EQ(ERROR_SHARING_VIOLATION, failure.code());
  EXPECT_STREQ(kDenied, failure.what());
}

TEST_F(ReadBootIniFailureTest, HeldOpenForWritingStillReads) {
  const fs::path path = folder_ / "boot.ini";
  WriteFile(path, kDefaultFile);
  // Windows compares access and sharing in both directions. This handle lets others read, but the
  // reader gets in only if it in turn agrees to share the file with a writer.
  HANDLE other =
      win32::Open(TWin32Path(path), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, other) << ::GetLastError();
  EXPECT_EQ(DefaultBootConfig(), ReadBootIni(path));
  ::CloseHandle(other);
}

#else

TEST_F(ReadBootIniFailureTest, FileThisUserMayNotRead) {
  const fs::path path = folder_ / "boot.ini";
  WriteFile(path, kDefaultFile);
  // The owner may write the file but nobody may read it.
  ASSERT_EQ(0, ::chmod(path.c_str(), 0200));
  // Opens the folder to the other user, so that EACCES comes from the mode of the file and not
  // from a folder that cannot be entered.
  ASSERT_EQ(0, ::chmod(folder_.c_str(), 0777));
  // The read runs as another user because root is not held back by permission bits. The lambda
  // returns its finding as text, which is reported out here.
  Report(AsUnprivilegedUser([&]() -> std::string {
    try {
      ReadBootIni(path);
      return "read a file this user may not read";
    } catch (const TIoFailure& failure) {
      // One side has to be a std::string: comparing two C strings with == would compare their
      // addresses.
      if (failure.code() == EACCES && failure.what() == std::string(kDenied)) {
        return "";
      }
      return "failed with " + std::to_string(failure.code()) + " (" +
             failure.what() + ")";
    }
  }));
}

#endif

}  // namespace
}  // namespace quillon
