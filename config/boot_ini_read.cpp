// The reader of boot.ini: the file format run backwards, one field at a
// time, stopping at the first byte that does not fit.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/boot_ini.h"
#include "config/file_read.h"
#include "config/io_failure.h"

namespace quillon {

namespace {

constexpr int kLines = 1 + 2 * kCustomEntries;
constexpr std::size_t kColorBytes = 4;

// A byte as the messages show it: 'q' when printable ASCII, else 0x0D.
std::string Shown(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value > 0x20 && value < 0x7F) return std::string("'") + byte + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", value);
  return hex;
}

// A bound as people say it: "128 MiB", "64 KiB", "1000 bytes".
std::string SizeText(std::size_t size) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * 1024;
  if (size >= kMiB && size % kMiB == 0) {
    return std::to_string(size / kMiB) + " MiB";
  }
  if (size >= kKiB && size % kKiB == 0) {
    return std::to_string(size / kKiB) + " KiB";
  }
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// What a name that is no file names, as the refusal says it.
std::string KindText(TFileKind kind) {
  switch (kind) {
    case TFileKind::kDirectory:
      return "it is a folder";
    case TFileKind::kDevice:
      return "it is a device";
    case TFileKind::kPipe:
      return "it is a pipe";
    case TFileKind::kSocket:
      return "it is a socket";
    default:
      return "it is not a file";
  }
}

[[noreturn]] void Refuse(const std::string& where) {
  throw TMalformedBootIni(where);
}

// The text of line `line` that starts at `*pos`, which moves past its
// CR LF. A lone CR or LF would be a line break that the writer refuses.
std::string TakeLine(std::string_view bytes, std::size_t* pos, int line) {
  // Two single-byte searches: each is a memchr, unlike find_first_of.
  const std::size_t end =
      std::min(bytes.find('\r', *pos), bytes.find('\n', *pos));
  const std::string name = "line " + std::to_string(line);
  if (end == std::string_view::npos) Refuse(name + " has no CR LF");
  if (bytes[end] == '\n') Refuse(name + " has an LF without CR");
  if (end + 1 == bytes.size() || bytes[end + 1] != '\n') {
    Refuse(name + " has a CR without LF");
  }
  std::string text(bytes.substr(*pos, end - *pos));
  *pos = end + 2;
  return text;
}

TBootColor ColorOf(std::string_view word) {
  const unsigned value = static_cast<unsigned char>(word[0]) |
                         static_cast<unsigned char>(word[1]) << 8;
  return {static_cast<int>(value >> 11), static_cast<int>((value >> 6) & 31),
          static_cast<int>((value >> 1) & 31)};
}

}  // namespace

TBootConfig ParseBootIni(std::string_view bytes) {
  TBootConfig config;
  if (bytes.empty()) Refuse("the file is empty");
  const char boot = bytes[0];
  if (boot == 'z') {
    config.bootDefault = 0;
  } else if (boot >= 'a' && boot <= 'h') {
    config.bootDefault = boot - 'a' + 1;
  } else {
    Refuse("first byte " + Shown(boot) + " is no boot key");
  }
  if (bytes.size() == 1) Refuse("the file ends after the boot key");
  const char selection = bytes[1];
  if (selection < 'a' || selection > 'h') {
    Refuse("second byte " + Shown(selection) + " is no selection key");
  }
  config.selectionDefault = selection - 'a';
  if (bytes.substr(2, 2) != "\r\n") {
    Refuse("line 1 has no CR LF after the keys");
  }

  std::size_t pos = 4;
  for (int line = 2; line <= kLines; ++line) {
    const int entry = (line - 2) % kCustomEntries;
    std::string& field =
        line < 2 + kCustomEntries ? config.names[entry] : config.paths[entry];
    field = TakeLine(bytes, &pos, line);
  }
  const std::size_t rest = bytes.size() - pos;
  if (rest != kColorBytes) {
    Refuse(std::to_string(rest) + (rest == 1 ? " byte" : " bytes") +
           " after the last line, " + std::to_string(kColorBytes) +
           " expected");
  }
  config.textColor = ColorOf(bytes.substr(pos, 2));
  config.backgroundColor = ColorOf(bytes.substr(pos + 2, 2));
  return config;
}

TBootConfig ReadBootIni(const std::filesystem::path& path, TFileSystem& fs,
                        std::size_t maxSize) {
  std::string bytes;
  TFileKind kind = TFileKind::kMissing;
  bool tooLarge = false;
  if (const int error =
          ReadFileUpTo(path, maxSize, &bytes, &kind, &tooLarge, fs)) {
    throw TIoFailure(error, "read");
  }
  if (kind != TFileKind::kRegular) Refuse(KindText(kind));
  if (tooLarge) {
    Refuse("the file is larger than " + SizeText(maxSize) +
           ", the most a boot.ini may hold");
  }
  return ParseBootIni(bytes);
}

}  // namespace quillon
