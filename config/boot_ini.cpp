/*
 * Turns a boot configuration into the bytes of boot.ini. Both functions go through one list of
 * views, which borrows the strings of the record and owns only the keys and the color words.
 * FormatBootIni joins the views into a string; WriteBootIni validates first and then hands them to
 * the atomic file replacement.
 */
#include "config/boot_ini.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "config/atomic_file.h"

namespace quillon {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The file as its pieces in order, the strings where they already are:
// a large configuration reaches the file without being copied first.
class TBootIniPieces {
 public:
  explicit TBootIniPieces(const TBootConfig& config) {
    head_ = {BootDefaultKey(config.bootDefault),
             SelectionDefaultKey(config.selectionDefault), '\r', '\n'};
    const std::uint16_t text = DeviceColorWord(config.textColor);
    const std::uint16_t background = DeviceColorWord(config.backgroundColor);
    // Low byte first: the word 0xF801 is written as 01 F8.
    words_ = {static_cast<char>(text & 0xFF), static_cast<char>(text >> 8),
              static_cast<char>(background & 0xFF),
              static_cast<char>(background >> 8)};
    std::size_t next = 0;
    pieces_[next++] = {head_.data(), head_.size()};
    for (const std::string& name : config.names) {
      pieces_[next++] = name;
      pieces_[next++] = kLineBreak;
    }
    for (const std::string& path : config.paths) {
      pieces_[next++] = path;
      pieces_[next++] = kLineBreak;
    }
    pieces_[next++] = {words_.data(), words_.size()};
  }

  // The views point into head_ and words_ of this very object, so those of a copy would still show
  // the original. The config must outlive the object too, as its strings are borrowed.
  TBootIniPieces(const TBootIniPieces&) = delete;
  TBootIniPieces& operator=(const TBootIniPieces&) = delete;

  std::span<const std::string_view> pieces() const { return pieces_; }

 private:
  std::array<char, 4> head_;
  std::array<char, 4> words_;
  // One piece for the keys, two for each of the 4 names and 4 paths, one for the colors: 18.
  std::array<std::string_view, 2 + 4 * kCustomEntries> pieces_;
};

}  // namespace

std::string FormatBootIni(const TBootConfig& config) {
  const TBootIniPieces file(config);
  std::size_t size = 0;
  for (std::string_view piece : file.pieces()) size += piece.size();
  std::string out;
  out.reserve(size);
  for (std::string_view piece : file.pieces()) out += piece;
  return out;
}

void WriteBootIni(const std::filesystem::path& path, const TBootConfig& config,
                  TFileSystem& fs) {
  ValidateBootConfig(config);
  const TBootIniPieces file(config);
  ReplaceFileAtomically(path, file.pieces(), fs);
}

}  // namespace quillon
