/*
 * Checks how paths are given the literal form and which names count as too long. The first tests
 * compare whole results, for short, long, UNC, already literal and relative paths. The last two
 * put names just under and just at each limit, then sweep lengths across both limits to show that
 * the converted form is accepted throughout.
 */
#include "config/long_path_win.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

// Longer than MAX_PATH (260) by itself, so a path holding it is past both limits whatever
// surrounds it.
const std::wstring kLong = std::wstring(270, L'x');

TEST(Win32PathTest, ShortPathsPassAsTheyAre) {
  for (const wchar_t* path :
       {L"C:\\card\\boot.ini", L"boot.ini", L"..\\card/boot.ini.",
        L"\\\\server\\share\\boot.ini"}) {
    // The trailing dot and the "/" must survive: below the limit nothing is normalized.
    EXPECT_EQ(path, Win32Path(path));
  }
}

TEST(Win32PathTest, LongPathsTakeTheLiteralForm) {
  EXPECT_EQ(L"\\\\?\\C:\\" + kLong + L"\\boot.ini",
            Win32Path(L"C:\\" + kLong + L"\\boot.ini"));
  // The usual reading first: "/" is "\", "." and ".." are gone.
  EXPECT_EQ(L"\\\\?\\C:\\" + kLong + L"\\boot.ini",
            Win32Path(L"C:/" + kLong + L"/./sub/../boot.ini"));
  EXPECT_EQ(L"\\\\?\\UNC\\server\\share\\" + kLong,
            Win32Path(L"\\\\server\\share\\" + kLong));
  const std::wstring already = L"\\\\?\\C:\\" + kLong;
  EXPECT_EQ(already, Win32Path(already));
}

TEST(Win32PathTest, ALongRelativePathIsMadeAbsolute) {
  const std::wstring path = Win32Path(kLong + L"\\boot.ini");
  // rfind from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(0u, path.rfind(L"\\\\?\\", 0)) << "no literal form";
  // Holds when the test runs from a folder on a drive letter.
  EXPECT_NE(std::wstring::npos, path.find(L":\\")) << "not absolute";
  EXPECT_TRUE(path.ends_with(L"\\" + kLong + L"\\boot.ini"));
}

// What Windows refuses for its length, and so the wrappers under Wine too.
TEST(Win32LimitTest, OnlyLongNamesWithoutTheLiteralFormArePast) {
  // "C:\" adds 3 characters: 3 + 256 = 259 is the longest file name allowed and 260 is past; for
  // folders 3 + 244 = 247 is allowed and 248 is past.
  const struct {
    std::wstring name;
    std::size_t limit;
    bool past;
  } cases[] = {
      {L"C:\\" + std::wstring(MAX_PATH - 4, L'x'), kWin32NameLimit, false},
      {L"C:\\" + std::wstring(MAX_PATH - 3, L'x'), kWin32NameLimit, true},
      {L"C:\\" + std::wstring(MAX_PATH - 16, L'x'), kWin32FolderNameLimit,
       false},
      {L"C:\\" + std::wstring(MAX_PATH - 15, L'x'), kWin32FolderNameLimit,
       true},
      {kLong, kWin32NameLimit, true},
      {L"\\\\server\\share\\" + kLong, kWin32NameLimit, true},
      {L"\\\\?\\C:\\" + kLong, kWin32NameLimit, false},
      {L"\\\\.\\pipe\\" + kLong, kWin32NameLimit, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.past, IsPastWin32Limit(c.name, c.limit))
        << c.name.size() << " characters against " << c.limit;
  }
}

// Win32Path's form passes every call's limit, whatever the length and the
// kind of path.
TEST(Win32LimitTest, NoPathInWin32PathsFormIsPast) {
  for (const std::wstring start :
       {L"C:\\card\\", L"card\\", L"\\\\server\\share\\"}) {
    // From 230 to 290 characters, so the sweep crosses both 248 and 260.
    for (std::size_t length = MAX_PATH - 30; length <= MAX_PATH + 30;
         ++length) {
      const std::wstring path =
          start + std::wstring(length - start.size(), L'x');
      // The folder limit is the lower one, so a name that passes it passes the file limit too.
      EXPECT_FALSE(IsPastWin32Limit(Win32Path(path), kWin32FolderNameLimit))
          << path.size() << " characters from " << std::wstring(start);
    }
  }
}

}  // namespace
}  // namespace quillon
