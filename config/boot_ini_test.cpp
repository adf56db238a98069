/*
 * Checks the exact bytes FormatBootIni builds and the file WriteBootIni leaves on disk: lines
 * ended by CRLF, then four bytes holding two color words. A table of configs with literal expected
 * bytes runs through both functions, so neither is judged only by the other. The remaining tests
 * cover length, embedded NULs, replacing a longer file and refusing a config before any file
 * changes.
 */
#include "config/boot_ini.h"

#include <gtest/gtest.h>

#include "testing/test_util.h"

namespace quillon {
namespace {

using namespace std::string_literals;

struct FileCase {
  // Also becomes the test name suffix, so it must be unique and hold only characters gtest accepts
  // there.
  const char* label;
  TBootConfig config;
  std::string bytes;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.label; }

TBootConfig OddTextPart() {
  TBootConfig config = EightEmptyStrings();
  config.bootDefault = 3;
  config.selectionDefault = 0;
  config.names[0] = "X";  // T = 21: the color words start at offset 21.
  // The expected bytes hold the components from bits 11, 6 and 1 with bit 0 set, low byte first:
  // 2048 + 128 + 6 + 1 = 0x0887, stored as 87 08.
  config.textColor = {1, 2, 3};
  config.backgroundColor = {16, 16, 16};
  return config;
}

TBootConfig HighBytes() {
  TBootConfig config = DefaultBootConfig();
  config.names[1] = "\xE9t\xE9 \x80\xFF";  // "été €ÿ" in Windows-1252.
  config.paths[3] = "gp:\\\xC0\\a b\\";
  return config;
}

// The s suffix keeps NUL bytes; a plain literal would end at the first one.
const FileCase kFiles[] = {
    {"Defaults", DefaultBootConfig(),
     "ze\r\nFennick 1.5b\r\nTethra\r\nLumo\r\nOrvalis\r\n"
     "gp:\\gpmm\\fennick.fxe\r\ngp:\\gpmm\\tethra.fxe\r\n"
     "gp:\\gpmm\\lumo.fxe\r\ngp:\\gpmm\\orvalis.fxe\r\n"
     "\x01\x00\xFF\xFF"s},
    {"EightEmptyStrings", EightEmptyStrings(),
     "hh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x01\xF8\x3F\x00"s},
    {"OddTextPart", OddTextPart(),
     "ca\r\nX\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x87\x08\x21\x84"s},
    {"HighBytes", HighBytes(),
     "ze\r\nFennick 1.5b\r\n\xE9t\xE9 \x80\xFF\r\nLumo\r\nOrvalis\r\n"
     "gp:\\gpmm\\fennick.fxe\r\ngp:\\gpmm\\tethra.fxe\r\n"
     "gp:\\gpmm\\lumo.fxe\r\ngp:\\\xC0\\a b\\\r\n"
     "\x01\x00\xFF\xFF"s},
};

class BootIniFileTest : public TempFolderTest,
                        public ::testing::WithParamInterface<FileCase> {};

TEST_P(BootIniFileTest, WritesExactlyTheseBytes) {
  const FileCase& c = GetParam();
  EXPECT_EQ(c.bytes, FormatBootIni(c.config));
  const auto path = folder_ / "boot.ini";
  WriteBootIni(path, c.config);
  EXPECT_EQ(c.bytes, ReadFile(path));
  // The exact set also fails on a leftover temporary file.
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

INSTANTIATE_TEST_SUITE_P(Table, BootIniFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return info.param.label; });

TEST(FormatBootIniTest, LengthIsTextPartPlusFour) {
  TBootConfig config = OddTextPart();
  config.paths[2] = std::string(1001, 'p');
  const std::string bytes = FormatBootIni(config);
  // 20 is the first line's 4 bytes plus eight CRLFs; 1 is the "X".
  const std::size_t text = 20 + 1 + 1001;
  ASSERT_EQ(text + 4, bytes.size());
  EXPECT_EQ("\r\n", bytes.substr(text - 2, 2));
  EXPECT_EQ("\x87\x08\x21\x84"s, bytes.substr(text));
}

TEST(FormatBootIniTest, NulBytesArePassedThrough) {
  TBootConfig config = EightEmptyStrings();
  config.paths[0] = "a\0b"s;
  EXPECT_EQ("hh\r\n\r\n\r\n\r\n\r\na\0b\r\n\r\n\r\n\r\n\x01\xF8\x3F\x00"s,
            FormatBootIni(config));
}

class WriteBootIniTest : public TempFolderTest {};

TEST_F(WriteBootIniTest, LongerExistingFileEndsWithExactlyTheNewContent) {
  const auto path = folder_ / "boot.ini";
  // Far longer than the 24 new bytes, so an overwrite without truncation would show.
  WriteFile(path, std::string(10000, 'x'));
  WriteBootIni(path, EightEmptyStrings());
  EXPECT_EQ(FormatBootIni(EightEmptyStrings()), ReadFile(path));
}

TEST_F(WriteBootIniTest, RefusesARecordTheFileCannotCarryBeforeTouchingFiles) {
  const auto existing = folder_ / "boot.ini";
  WriteFile(existing, "old");
  TBootConfig config = DefaultBootConfig();
  // The CRLF would split one name into two lines.
  config.names[3] = "two\r\nlines";
  EXPECT_THROW(WriteBootIni(existing, config), TInvalidBootConfig);
  EXPECT_THROW(WriteBootIni(folder_ / "new.ini", config), TInvalidBootConfig);
  EXPECT_EQ("old", ReadFile(existing));
  EXPECT_EQ(std::set<std::string>{"boot.ini"}, ListFolder(folder_));
}

}  // namespace
}  // namespace quillon
