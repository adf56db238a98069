// The boot configuration record: everything a boot.ini carries, gathered in
// one plain value so that the file can be produced and examined without the
// window, plus the one-letter entry keys and the two color encodings.
//
// Ranges (bootDefault 0..8, selectionDefault 0..7, channels 0..31) are what
// the window guarantees; the record itself does not enforce them.
// ValidateBootConfig checks a record filled from anywhere else.
//
// Strings are raw 8-bit bytes in the device's character set. Nothing here
// transcodes, trims or limits them.

#ifndef QUILLON_CONFIG_BOOT_CONFIG_H_
#define QUILLON_CONFIG_BOOT_CONFIG_H_

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillon {

// Number of user-defined entries; the device has four more, fixed ones.
inline constexpr int kCustomEntries = 4;

// One color as the device stores it: three 5-bit channels, 0..31 each.
struct TBootColor {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const TBootColor&, const TBootColor&) = default;
};

struct TBootConfig {
  // 0 shows the boot selector; 1..8 starts entry 1..8 directly.
  int bootDefault = 0;
  // The entry (1..8, stored less one) highlighted when the selector opens.
  int selectionDefault = 0;
  // Names and program paths of custom entries 1..4. Paths are in the
  // device's own form ("gp:\gpmm\x.fxe") and passed through untouched.
  std::array<std::string, kCustomEntries> names;
  std::array<std::string, kCustomEntries> paths;
  TBootColor textColor;
  TBootColor backgroundColor;

  friend bool operator==(const TBootConfig&, const TBootConfig&) = default;
};

// The configuration a fresh window starts with.
TBootConfig DefaultBootConfig();

// "z" for 0 (the selector), otherwise 'a'..'h' for entries 1..8.
char BootDefaultKey(int bootDefault);

// 'a'..'h' for 0..7. The selection list has no selector row, hence the
// offset of one against BootDefaultKey.
char SelectionDefaultKey(int selectionDefault);

// The file's 16-bit color: bits 15..11 red, 10..6 green, 5..1 blue, bit 0
// always set.
std::uint16_t DeviceColorWord(TBootColor color);

// A screen color with 8-bit channels.
struct TScreenColor {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const TScreenColor&, const TScreenColor&) = default;
};

// What a swatch shows for a device color: each channel shifted left by 3
// with the low bits zero, so 31 shows as 248, not 255.
TScreenColor PreviewColor(TBootColor color);

// A record that the file cannot carry. The message names the field.
class TInvalidBootConfig : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws TInvalidBootConfig when a value is out of range or a name or path
// holds a CR or LF (which would shift every later line of the file).
void ValidateBootConfig(const TBootConfig& config);

}  // namespace quillon

#endif  // QUILLON_CONFIG_BOOT_CONFIG_H_
