/*
 * Checks the one-letter keys, the two color encodings, the default record and the validation of a
 * boot configuration, all in memory. The color and refusal tests run from tables, where each row
 * becomes a test of its own. Validation is tried both ways: records at the edges of the ranges
 * must pass, and a default record with one field spoiled must be refused. Another test shows the
 * default record to be valid, so the spoiled field is the only cause of a refusal.
 */
#include "config/boot_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace quillon {
namespace {

TEST(BootDefaultKeyTest, SelectorIsZAndEntriesAreAToH) {
  EXPECT_EQ('z', BootDefaultKey(0));
  const char expected[] = "abcdefgh";
  for (int entry = 1; entry <= 8; ++entry) {
    EXPECT_EQ(expected[entry - 1], BootDefaultKey(entry)) << "entry " << entry;
  }
}

// The index is the entry less one: index 4 gives 'e', the letter that BootDefaultKey gives for
// entry 5.
TEST(SelectionDefaultKeyTest, IndexZeroIsEntryOne) {
  const char expected[] = "abcdefgh";
  for (int index = 0; index <= 7; ++index) {
    EXPECT_EQ(expected[index], SelectionDefaultKey(index)) << "index " << index;
  }
}

struct ColorCase {
  TBootColor color;
  std::uint16_t word;
  TScreenColor preview;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColorCase; without it a failing row would show as raw bytes.
void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << "(" << c.color.red << ", " << c.color.green << ", " << c.color.blue
      << ")";
}

class ColorEncodingTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorEncodingTest, WordAndPreview) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(c.word, DeviceColorWord(c.color));
  EXPECT_EQ(c.preview, PreviewColor(c.color));
}

// The words follow from the bit layout: {1, 2, 3} is 1 << 11 | 2 << 6 | 3 << 1 | 1, that is 0x0800
// + 0x0080 + 0x0006 + 0x0001 = 0x0887. The rows with a single channel at 31 would expose two
// channels swapped.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorEncodingTest,
    ::testing::Values(ColorCase{{0, 0, 0}, 0x0001, {0, 0, 0}},
                      ColorCase{{31, 31, 31}, 0xFFFF, {248, 248, 248}},
                      ColorCase{{31, 0, 0}, 0xF801, {248, 0, 0}},
                      ColorCase{{0, 31, 0}, 0x07C1, {0, 248, 0}},
                      ColorCase{{0, 0, 31}, 0x003F, {0, 0, 248}},
                      ColorCase{{1, 2, 3}, 0x0887, {8, 16, 24}},
                      ColorCase{{16, 16, 16}, 0x8421, {128, 128, 128}},
                      ColorCase{{31, 30, 31}, 0xFFBF, {248, 240, 248}}),
    [](const auto& info) {
      // The name comes from the color alone, as in Rgb_1_2_3, so a color may stand in the table
      // only once: GoogleTest refuses duplicate names.
      const TBootColor& c = info.param.color;
      return "Rgb_" + std::to_string(c.red) + "_" + std::to_string(c.green) +
             "_" + std::to_string(c.blue);
    });

TEST(DefaultBootConfigTest, MatchesAFreshWindow) {
  const TBootConfig config = DefaultBootConfig();
  EXPECT_EQ(0, config.bootDefault);
  EXPECT_EQ(4, config.selectionDefault);
  EXPECT_EQ((std::array<std::string, 4>{"Fennick 1.5b", "Tethra", "Lumo",
                                        "Orvalis"}),
            config.names);
  EXPECT_EQ((std::array<std::string, 4>{
                "gp:\\gpmm\\fennick.fxe", "gp:\\gpmm\\tethra.fxe",
                "gp:\\gpmm\\lumo.fxe", "gp:\\gpmm\\orvalis.fxe"}),
            config.paths);
  // Bit 0 is set in both words, so 0x0001 is black, all channels 0, and 0xFFFF is white, all
  // channels 31.
  EXPECT_EQ(0x0001, DeviceColorWord(config.textColor));
  EXPECT_EQ(0xFFFF, DeviceColorWord(config.backgroundColor));
  EXPECT_NO_THROW(ValidateBootConfig(config));
}

TEST(ValidateBootConfigTest, AcceptsEveryEdgeOfTheRanges) {
  TBootConfig config;  // Empty strings are valid values.
  for (int boot : {0, 8}) {
    for (int selection : {0, 7}) {
      for (int channel : {0, 31}) {
        config.bootDefault = boot;
        config.selectionDefault = selection;
        config.textColor = config.backgroundColor = {channel, channel, channel};
        EXPECT_NO_THROW(ValidateBootConfig(config));
      }
    }
  }
}

// Line breaks are looked for 64 bytes at a time; every place in a block
// counts, CR and LF alike, whatever the bytes around them.
TEST(ValidateBootConfigTest, FindsALineBreakAnywhereInALongText) {
  // Every byte but CR and LF, so that a break is the only thing to find.
  auto filler = [](std::size_t size) {
    // The bytes run through 0..255 again and again with 13 and 10 left out, so a full round adds
    // 254 bytes, NUL and the high ones among them.
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
      const char byte = static_cast<char>(i % 256);
      if (byte != '\r' && byte != '\n') text += byte;
    }
    return text;
  };
  // 200 is three blocks of 64 and 8 bytes more, so its offset 198 lies behind the last whole
  // block.
  for (std::size_t size : {std::size_t{200}, std::size_t{65536}}) {
    const std::string plain = filler(size);
    TBootConfig config = DefaultBootConfig();
    config.names[1] = config.paths[3] = plain;
    EXPECT_NO_THROW(ValidateBootConfig(config)) << size << " bytes, no break";
    for (const char* lineBreak : {"\r", "\n", "\r\n"}) {
      // In the first blocks, and in the last bytes, past the last block.
      for (std::size_t offset :
           {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{47},
            std::size_t{48}, std::size_t{63}, std::size_t{64},
            std::size_t{127}, std::size_t{130}, size - 2}) {
        std::string text = plain;
        // As many bytes go out as come in, so the length stays the same. At offset 63 the CR LF
        // straddles two blocks, and at size - 2 it fills the last two bytes.
        text.replace(offset, std::strlen(lineBreak), lineBreak);
        for (bool inPath : {false, true}) {
          TBootConfig broken = DefaultBootConfig();
          (inPath ? broken.paths[3] : broken.names[1]) = text;
          EXPECT_THROW(ValidateBootConfig(broken), TInvalidBootConfig)
              << (inPath ? "paths[3]" : "names[1]") << " of " << size
              << " bytes with " << (lineBreak[1] != 0    ? "CR LF"
                                    : lineBreak[0] == '\r' ? "CR"
                                                           : "LF")
              << " at " << offset;
        }
      }
    }
  }
}

struct InvalidCase {
  const char* field;
  void (*spoil)(TBootConfig&);
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.field; }

class ValidateBootConfigRefusalTest
    : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(ValidateBootConfigRefusalTest, NamesTheField) {
  TBootConfig config = DefaultBootConfig();
  GetParam().spoil(config);
  try {
    ValidateBootConfig(config);
    FAIL() << "accepted a bad " << GetParam().field;
  } catch (const TInvalidBootConfig& e) {
    // Only the name of the field is looked for, so the wording around it may change.
    EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().field))
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidateBootConfigRefusalTest,
    ::testing::Values(
        InvalidCase{"bootDefault", [](TBootConfig& c) { c.bootDefault = -1; }},
        InvalidCase{"bootDefault", [](TBootConfig& c) { c.bootDefault = 9; }},
        InvalidCase{"selectionDefault",
                    [](TBootConfig& c) { c.selectionDefault = 8; }},
        InvalidCase{"selectionDefault",
                    [](TBootConfig& c) { c.selectionDefault = -1; }},
        InvalidCase{"textColor.red", [](TBootConfig& c) { c.textColor.red = 32; }},
        InvalidCase{"textColor.green",
                    [](TBootConfig& c) { c.textColor.green = -1; }},
        InvalidCase{"backgroundColor.blue",
                    [](TBootConfig& c) { c.backgroundColor.blue = 32; }},
        InvalidCase{"names[2]", [](TBootConfig& c) { c.names[2] = "a\nb"; }},
        InvalidCase{"paths[0]", [](TBootConfig& c) { c.paths[0] = "gp:\r"; }}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so brackets and dots are
      // dropped, and the index keeps two rows for one field apart. Row 7, names[2], becomes
      // 7_names2.
      std::string name = std::to_string(info.index) + "_";
      for (const char* ch = info.param.field; *ch; ++ch) {
        if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
      }
      return name;
    });

}  // namespace
}  // namespace quillon
