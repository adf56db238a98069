#include "config/long_path_win.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

const std::wstring kLong = std::wstring(270, L'x');

TEST(Win32PathTest, ShortPathsPassAsTheyAre) {
  for (const wchar_t* path :
       {L"C:\\card\\boot.ini", L"boot.ini", L"..\\card/boot.ini.",
        L"\\\\server\\share\\boot.ini"}) {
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
  ASSERT_EQ(0u, path.rfind(L"\\\\?\\", 0)) << "no literal form";
  EXPECT_NE(std::wstring::npos, path.find(L":\\")) << "not absolute";
  EXPECT_TRUE(path.ends_with(L"\\" + kLong + L"\\boot.ini"));
}

}  // namespace
}  // namespace quillon
