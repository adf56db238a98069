/*
 * Feeds the parser reparse buffers built in memory, so no real link or file system is needed.
 * Reparse lays out a well-formed buffer, and Cut and WithWord then damage copies of it at chosen
 * bytes. Each case pairs a buffer with the result kind and target it must give, and one
 * parameterized test runs them all. That test also checks that a refused buffer leaves the
 * caller's string alone.
 */
#include "config/reparse_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {
namespace {

// The tags and the flag as Windows' SDK has them.
constexpr std::uint32_t kSymbolicLink = 0xA000000C;
constexpr std::uint32_t kMountPoint = 0xA0000003;
// Neither of the two link tags, so the parser must stop at the tag without reading the names.
constexpr std::uint32_t kDeduplicated = 0x80000013;
constexpr std::uint32_t kRelative = 1;

using TBytes = std::vector<unsigned char>;

// Stores the low 16 bits in little-endian order and drops the rest; both bytes must already exist.
void PutWord(TBytes* bytes, std::size_t at, std::uint32_t value) {
  (*bytes)[at] = static_cast<unsigned char>(value);
  (*bytes)[at + 1] = static_cast<unsigned char>(value >> 8);
}

void AppendWord(TBytes* bytes, std::uint32_t value) {
  bytes->resize(bytes->size() + 2);
  PutWord(bytes, bytes->size() - 2, value);
}

// Low word first, which makes the four bytes little-endian as a whole.
void AppendLong(TBytes* bytes, std::uint32_t value) {
  AppendWord(bytes, value & 0xFFFF);
  AppendWord(bytes, value >> 16);
}

// Reparse data as a file system gives it back: the substitute name, then
// the print name, each with its terminating NUL (as NTFS stores them, not
// counted in their lengths); `printFirst` stores the print name first.
TBytes Reparse(std::uint32_t tag, std::u16string_view substitute,
               std::u16string_view print, std::uint32_t flags = 0,
               bool printFirst = false) {
  // The header counts bytes, and a UTF-16 unit takes two.
  const std::uint32_t substituteBytes = 2 * substitute.size();
  const std::uint32_t printBytes = 2 * print.size();
  TBytes bytes;
  AppendLong(&bytes, tag);
  AppendWord(&bytes, 0);  // The data length, set below.
  AppendWord(&bytes, 0);
  // Offsets count from the start of the names, so the second name begins after the first one's
  // bytes and its two-byte NUL. With a 22-byte substitute stored first, the print name's offset is
  // 24.
  AppendWord(&bytes, printFirst ? printBytes + 2 : 0);
  AppendWord(&bytes, substituteBytes);
  AppendWord(&bytes, printFirst ? 0 : substituteBytes + 2);
  AppendWord(&bytes, printBytes);
  // These four bytes move the names from byte 16 to byte 20, so a mount point must not have them.
  if (tag == kSymbolicLink) AppendLong(&bytes, flags);
  // The order here must agree with the offsets written above.
  for (std::u16string_view name : printFirst ? std::vector{print, substitute}
                                             : std::vector{substitute, print}) {
    for (char16_t unit : name) AppendWord(&bytes, unit);
    AppendWord(&bytes, 0);
  }
  // The length leaves out the 8-byte header, and can be set only now that the names are in.
  PutWord(&bytes, 4, bytes.size() - 8);
  return bytes;
}

// The data without its last bytes, its length word still saying all.
TBytes Cut(TBytes bytes, std::size_t size) {
  // Expects a size below the current one; a larger one would pad with zeros.
  bytes.resize(size);
  return bytes;
}

// Takes the buffer by value, so the shared constants stay intact. The cases patch byte 4 (data
// length), 8 (substitute offset) and 10 (substitute length).
TBytes WithWord(TBytes bytes, std::size_t at, std::uint32_t value) {
  PutWord(&bytes, at, value);
  return bytes;
}

// The target counts only for kLink; the other kinds leave it empty and the test ignores it.
struct ReparseCase {
  const char* label;
  TBytes data;
  TReparseLink kind;
  std::u16string target;
};

// Names the case in a failure by its label, in place of a dump of the struct.
void PrintTo(const ReparseCase& c, std::ostream* os) { *os << c.label; }

class ParseReparseLinkTest : public ::testing::TestWithParam<ReparseCase> {};

TEST_P(ParseReparseLinkTest, GivesTheTargetOrRefuses) {
  const ReparseCase& c = GetParam();
  // A marker that no case expects as its target, so a write on a refused buffer shows up.
  std::u16string target = u"unchanged";
  EXPECT_EQ(c.kind, ParseReparseLink(c.data, &target));
  const std::u16string expected =
      c.kind == TReparseLink::kLink ? c.target : u"unchanged";
  // The message gives sizes and the first unit as a number, with a guard for an empty target,
  // which has no first unit.
  EXPECT_TRUE(expected == target)
      << "a target of " << target.size() << " units, not " << expected.size()
      << "; first unit " << (target.empty() ? 0 : static_cast<int>(target[0]));
}

// 96 bytes: 8 of header, 8 of offsets and lengths, 4 of flags, 40 + 2 for the substitute name and
// 32 + 2 for the print name. The data length is therefore 88.
const TBytes kAbsoluteLink =
    Reparse(kSymbolicLink, u"\\??\\C:\\card\\boot.ini", u"C:\\card\\boot.ini");
// 56 bytes, with the 22-byte substitute name starting at byte 16.
const TBytes kJunction = Reparse(kMountPoint, u"\\??\\D:\\real", u"D:\\real");

// The wrong buffers fail at different checks. A link cut to 18 bytes with data length 10 ends at
// 18, before its names could start at 20. Cut to 30 with the length still 88, it claims 96 bytes
// that are not there. The junction cut to 20 is consistent in its length, but its name would run
// to 16 + 22 = 38. A length of 22 on the full link ends the data at 30, short of the name's end at
// 60. Labels become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buffers, ParseReparseLinkTest,
    ::testing::Values(
        // Symbolic links.
        ReparseCase{"AbsoluteLink", kAbsoluteLink, TReparseLink::kLink,
                    u"C:\\card\\boot.ini"},
        ReparseCase{"RelativeLink",
                    Reparse(kSymbolicLink, u"..\\real\\boot.ini",
                            u"..\\real\\boot.ini", kRelative),
                    TReparseLink::kLink, u"..\\real\\boot.ini"},
        // Relative to the drive's root: still as stored.
        ReparseCase{"RelativeLinkFromTheRoot",
                    Reparse(kSymbolicLink, u"\\card\\boot.ini",
                            u"\\card\\boot.ini", kRelative),
                    TReparseLink::kLink, u"\\card\\boot.ini"},
        ReparseCase{"LinkToAShare",
                    Reparse(kSymbolicLink, u"\\??\\UNC\\server\\share\\b.ini",
                            u"\\\\server\\share\\b.ini"),
                    TReparseLink::kLink, u"\\\\server\\share\\b.ini"},
        ReparseCase{
            "LinkIntoTheNtNamespace",
            Reparse(kSymbolicLink, u"\\Device\\HarddiskVolume2\\b.ini", u""),
            TReparseLink::kLink,
            u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\b.ini"},
        ReparseCase{"AbsoluteLinkStoredAsAWin32Path",
                    Reparse(kSymbolicLink, u"C:\\card\\boot.ini", u""),
                    TReparseLink::kLink, u"C:\\card\\boot.ini"},
        // The print name first: the substitute is still the target.
        ReparseCase{"PrintNameStoredFirst",
                    Reparse(kSymbolicLink, u"\\??\\C:\\card\\boot.ini",
                            u"shown, never followed", 0, true),
                    TReparseLink::kLink, u"C:\\card\\boot.ini"},
        ReparseCase{
            "NamesBeyondAscii",
            Reparse(kSymbolicLink,
                    u"\\??\\C:\\\u03BA\u03AC\u03C1\u03C4\u03B1\\b.ini", u""),
            TReparseLink::kLink, u"C:\\\u03BA\u03AC\u03C1\u03C4\u03B1\\b.ini"},
        // Mount points: no flags, the names four bytes earlier.
        ReparseCase{"Junction", kJunction, TReparseLink::kLink, u"D:\\real"},
        ReparseCase{"DriveMountedInAFolder",
                    Reparse(kMountPoint,
                            u"\\??\\Volume{0b3f7a52-7d1e-11ee-b962-"
                            u"0242ac120002}\\",
                            u""),
                    TReparseLink::kLink,
                    u"\\\\?\\Volume{0b3f7a52-7d1e-11ee-b962-0242ac120002}\\"},
        // Other reparse points are files.
        ReparseCase{"DeduplicatedFile",
                    Reparse(kDeduplicated, u"\\??\\C:\\card\\boot.ini", u""),
                    TReparseLink::kNotALink, u""},
        // Made to be wrong.
        ReparseCase{"ShorterThanItsHeader", Cut(kAbsoluteLink, 7),
                    TReparseLink::kMalformed, u""},
        // Cut, and the data length says so: it ends before the flags.
        ReparseCase{"LinkEndsBeforeItsFlags",
                    WithWord(Cut(kAbsoluteLink, 18), 4, 10),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"LinkCutInItsName", Cut(kAbsoluteLink, 30),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"JunctionEndsInItsName",
                    WithWord(Cut(kJunction, 20), 4, 12),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"DataLengthShortOfTheName",
                    WithWord(kAbsoluteLink, 4, 12 + 10),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"NameLengthPastTheData",
                    WithWord(kAbsoluteLink, 10, 0x1000),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"NameOffsetPastTheData", WithWord(kAbsoluteLink, 8, 0x1000),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"EmptyName", WithWord(kAbsoluteLink, 10, 0),
                    TReparseLink::kMalformed, u""},
        ReparseCase{"OddNameLength", WithWord(kAbsoluteLink, 10, 7),
                    TReparseLink::kMalformed, u""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quillon
