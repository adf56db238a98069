#include "config/boot_config.h"

#include <string_view>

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

char BootDefaultKey(int bootDefault) {
  return bootDefault == 0 ? 'z' : static_cast<char>(0x60 + bootDefault);
}

char SelectionDefaultKey(int selectionDefault) {
  return static_cast<char>(0x61 + selectionDefault);
}

std::uint16_t DeviceColorWord(TBootColor color) {
  return static_cast<std::uint16_t>((color.red << 11) + (color.green << 6) +
                                    (color.blue << 1) + 1);
}

std::uint32_t TScreenColor::Packed() const {
  return (static_cast<std::uint32_t>(blue) << 16) |
         (static_cast<std::uint32_t>(green) << 8) |
         static_cast<std::uint32_t>(red);
}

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

// One pass over the bytes for both CR and LF. Blocks without an early exit
// inside let the compiler compare many bytes at once.
bool HasLineBreak(std::string_view text) {
  constexpr std::size_t kBlock = 64;
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  for (; left >= kBlock; bytes += kBlock, left -= kBlock) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      found |= (bytes[i] == '\r') | (bytes[i] == '\n');
    }
    if (found) return true;
  }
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
