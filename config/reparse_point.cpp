#include "config/reparse_point.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quillon {

namespace {

constexpr std::uint32_t kSymbolicLinkTag =
    0xA000000C;  // IO_REPARSE_TAG_SYMLINK
constexpr std::uint32_t kMountPointTag =
    0xA0000003;                             // IO_REPARSE_TAG_MOUNT_POINT
constexpr std::uint32_t kRelativeFlag = 1;  // SYMLINK_FLAG_RELATIVE

// Tag, data length and a reserved word; the data follows.
constexpr std::size_t kHeaderSize = 8;
// The data: four 16-bit words (substitute offset and length, print offset
// and length), a symbolic link's 32-bit flags, then the names, with the
// offsets counted from there.
constexpr std::size_t kMountPointNames = kHeaderSize + 8;
constexpr std::size_t kSymbolicLinkNames = kHeaderSize + 12;

std::uint32_t Word(std::span<const unsigned char> data, std::size_t at) {
  return data[at] | static_cast<std::uint32_t>(data[at + 1]) << 8;
}

std::uint32_t Long(std::span<const unsigned char> data, std::size_t at) {
  return Word(data, at) | Word(data, at + 2) << 16;
}

// The usual Win32 form of an NT path.
std::u16string FromNtPath(std::u16string name) {
  constexpr std::u16string_view kDosDevices = u"\\??\\";
  if (!name.starts_with(kDosDevices)) {
    // Kept as it is when already a Win32 path.
    return name.starts_with(u"\\") ? u"\\\\?\\GLOBALROOT" + name : name;
  }
  name.erase(0, kDosDevices.size());
  const bool drive = name.size() >= 2 && name[1] == u':' &&
                     ((name[0] >= u'A' && name[0] <= u'Z') ||
                      (name[0] >= u'a' && name[0] <= u'z')) &&
                     (name.size() == 2 || name[2] == u'\\');
  if (drive) return name;
  if (name.starts_with(u"UNC\\")) return u"\\" + name.substr(3);
  return u"\\\\?\\" + name;
}

}  // namespace

TReparseLink ParseReparseLink(std::span<const unsigned char> data,
                              std::u16string* target) {
  if (data.size() < kHeaderSize) return TReparseLink::kMalformed;
  const std::uint32_t tag = Long(data, 0);
  std::size_t names = 0;
  if (tag == kSymbolicLinkTag) {
    names = kSymbolicLinkNames;
  } else if (tag == kMountPointTag) {
    names = kMountPointNames;
  } else {
    return TReparseLink::kNotALink;
  }
  // Only what the data length covers, and it must all be there.
  const std::size_t end = kHeaderSize + Word(data, 4);
  if (end > data.size() || end < names) return TReparseLink::kMalformed;
  const std::size_t offset = Word(data, kHeaderSize);
  const std::size_t length = Word(data, kHeaderSize + 2);
  if (length == 0 || length % 2 != 0 || names + offset + length > end) {
    return TReparseLink::kMalformed;
  }
  std::u16string name(length / 2, u'\0');
  for (std::size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<char16_t>(Word(data, names + offset + 2 * i));
  }
  const bool relative = tag == kSymbolicLinkTag &&
                        (Long(data, kHeaderSize + 8) & kRelativeFlag) != 0;
  *target = relative ? name : FromNtPath(std::move(name));
  return TReparseLink::kLink;
}

}  // namespace quillon
