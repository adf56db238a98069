#include "config/boot_ini.h"

#include <cstdint>

#include "config/atomic_file.h"

namespace quillon {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

void AppendWord(std::string& out, std::uint16_t word) {
  out.push_back(static_cast<char>(word & 0xFF));
  out.push_back(static_cast<char>(word >> 8));
}

}  // namespace

std::string FormatBootIni(const TBootConfig& config) {
  std::size_t size = 24;
  for (int i = 0; i < kCustomEntries; ++i) {
    size += config.names[i].size() + config.paths[i].size();
  }
  std::string out;
  out.reserve(size);
  out.push_back(BootDefaultKey(config.bootDefault));
  out.push_back(SelectionDefaultKey(config.selectionDefault));
  out += kLineBreak;
  for (const std::string& name : config.names) (out += name) += kLineBreak;
  for (const std::string& path : config.paths) (out += path) += kLineBreak;
  AppendWord(out, DeviceColorWord(config.textColor));
  AppendWord(out, DeviceColorWord(config.backgroundColor));
  return out;
}

void WriteBootIni(const std::filesystem::path& path, const TBootConfig& config,
                  TFileSystem& fs) {
  ValidateBootConfig(config);
  ReplaceFileAtomically(path, FormatBootIni(config), fs);
}

}  // namespace quillon
