/*
 * Supplies the default boot configuration, turns its settings into key characters and color
 * values, and refuses a configuration with a number out of range or a text that spans lines. The
 * conversions check nothing themselves, so their results hold only for values that
 * ValidateBootConfig accepts. No state is kept between calls.
 */
#include "config/boot_config.h"

#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace quillon {

TBootConfig DefaultBootConfig() {
  TBootConfig config;
  config.bootDefault = 0;
  config.selectionDefault = 4;
  config.names = {"Fennick 1.5b", "Tethra", "Lumo", "Orvalis"};
  config.paths = {"gp:\\gpmm\\fennick.fxe", "gp:\\gpmm\\tethra.fxe",
                  "gp:\\gpmm\\lumo.fxe", "gp:\\gpmm\\orvalis.fxe"};
  config.textColor = {0, 0, 0};
  config.backgroundColor = {31, 31, 31};
  return config;
}

// 0 has a key of its own, 'z'; 1 to 8 follow the alphabet from 0x61, so 1 gives 'a' and 8 gives
// 'h'.
char BootDefaultKey(int bootDefault) {
  return bootDefault == 0 ? 'z' : static_cast<char>(0x60 + bootDefault);
}

// Counts from zero, unlike the key above: 0 gives 'a', and the default of 4 gives 'e'.
char SelectionDefaultKey(int selectionDefault) {
  return static_cast<char>(0x61 + selectionDefault);
}

// Five bits a channel, red from bit 11, green from bit 6, blue from bit 1, with bit 0 always set:
// black gives 0x0001 and {31, 31, 31} gives 0xFFFF. A channel above 31 would spill into its
// neighbor.
std::uint16_t DeviceColorWord(TBootColor color) {
  return static_cast<std::uint16_t>((color.red << 11) + (color.green << 6) +
                                    (color.blue << 1) + 1);
}

// Scales 0..31 by eight, so the brightest channel is 248, not 255.
TScreenColor PreviewColor(TBootColor color) {
  return {color.red << 3, color.green << 3, color.blue << 3};
}

namespace {

void CheckRange(std::string_view field, int value, int low, int high) {
  if (value < low || value > high) {
    throw TInvalidBootConfig(std::string(field) + " is " +
                             std::to_string(value) + "; it must be " +
                             std::to_string(low) + ".." +
                             std::to_string(high));
  }
}

void CheckColor(std::string_view field, TBootColor color) {
  CheckRange(std::string(field) + ".red", color.red, 0, 31);
  CheckRange(std::string(field) + ".green", color.green, 0, 31);
  CheckRange(std::string(field) + ".blue", color.blue, 0, 31);
}

// One pass over the bytes for both CR and LF: a large name is read once,
// sixteen bytes at a time where the processor allows.
bool HasLineBreak(std::string_view text) {
  const char* bytes = text.data();
  std::size_t left = text.size();
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; left >= 64; bytes += 64, left -= 64) {
    __m128i found = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16) {
      const __m128i block =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(block, cr),
                                               _mm_cmpeq_epi8(block, lf)));
    }
    // Tested once per 64 bytes: only whether a break exists matters, not where.
    if (_mm_movemask_epi8(found) != 0) return true;
  }
#endif
  // Takes the last 0 to 63 bytes, or the whole text without SSE2; a 70-byte name leaves six here.
  for (; left > 0; ++bytes, --left) {
    if (*bytes == '\r' || *bytes == '\n') return true;
  }
  return false;
}

void CheckSingleLine(std::string_view field, int index,
                     const std::string& text) {
  if (HasLineBreak(text)) {
    throw TInvalidBootConfig(std::string(field) + "[" +
                             std::to_string(index) +
                             "] holds a line break, which the file cannot "
                             "carry");
  }
}

}  // namespace

// Throws TInvalidBootConfig at the first bad field, so later ones go unreported.
void ValidateBootConfig(const TBootConfig& config) {
  CheckRange("bootDefault", config.bootDefault, 0, 8);
  CheckRange("selectionDefault", config.selectionDefault, 0, 7);
  for (int i = 0; i < kCustomEntries; ++i) {
    CheckSingleLine("names", i, config.names[i]);
    CheckSingleLine("paths", i, config.paths[i]);
  }
  CheckColor("textColor", config.textColor);
  CheckColor("backgroundColor", config.backgroundColor);
}

}  // namespace quillon
