/*
 * Checks IsWindowsDeviceName against a table of paths, each paired with the expected answer.
 * GoogleTest runs the one parameterized body for every row, shows a row through PrintTo and names
 * each case after its path and index.
 */
#include "config/windows_device_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

struct DeviceNameCase {
  // Must not be null: PrintTo and the name generator both walk it up to the closing zero.
  const wchar_t* path;
  bool device;
};

// Quoted: a name may end in a backslash, which CTest would take for an
// escape.
void PrintTo(const DeviceNameCase& c, std::ostream* os) {
  *os << '"';
  for (const wchar_t* p = c.path; *p != 0; ++p) {
    if (*p < 0x80) {
      *os << static_cast<char>(*p);
    } else {
      *os << "\\u" << std::hex << static_cast<unsigned>(*p) << std::dec;
    }
  }
  *os << '"';
}

class WindowsDeviceNameTest : public ::testing::TestWithParam<DeviceNameCase> {
};

TEST_P(WindowsDeviceNameTest, IsRecognized) {
  EXPECT_EQ(GetParam().device, IsWindowsDeviceName(GetParam().path));
}

// The rows follow the way the name is cut out. "C:\card\aux.ini" loses its drive, folder and
// extension and leaves "aux", a device. " NUL" keeps its leading space and so matches nothing, and
// "COM10" has five characters where the port rule wants exactly four.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsDeviceNameTest,
    ::testing::Values(
        // Every device, bare.
        DeviceNameCase{L"CON", true}, DeviceNameCase{L"PRN", true},
        DeviceNameCase{L"AUX", true}, DeviceNameCase{L"NUL", true},
        DeviceNameCase{L"COM0", true}, DeviceNameCase{L"COM9", true},
        DeviceNameCase{L"LPT0", true}, DeviceNameCase{L"LPT9", true},
        DeviceNameCase{L"COM\u00B9", true}, DeviceNameCase{L"COM\u00B2", true},
        DeviceNameCase{L"LPT\u00B3", true}, DeviceNameCase{L"CONIN$", true},
        DeviceNameCase{L"CONOUT$", true},
        // Any case, extension, trailing dots and spaces, folder, drive.
        DeviceNameCase{L"aux", true}, DeviceNameCase{L"cOm1", true},
        DeviceNameCase{L"aux.ini", true}, DeviceNameCase{L"nul.tar.gz", true},
        DeviceNameCase{L"NUL.", true}, DeviceNameCase{L"NUL...", true},
        DeviceNameCase{L"NUL  ", true}, DeviceNameCase{L"nul .txt", true},
        DeviceNameCase{L"CON. .", true}, DeviceNameCase{L"COM1:", true},
        DeviceNameCase{L"C:\\card\\aux.ini", true},
        DeviceNameCase{L"C:/card/Lpt2.boot.ini", true},
        DeviceNameCase{L"..\\prn", true}, DeviceNameCase{L"D:con", true},
        DeviceNameCase{L"\\\\server\\share\\conout$.log", true},
        DeviceNameCase{L"\\\\.\\NUL", true},
        // Names that only look like one.
        DeviceNameCase{L"boot.ini", false}, DeviceNameCase{L"", false},
        DeviceNameCase{L"C:\\", false}, DeviceNameCase{L"COM", false},
        DeviceNameCase{L"COM10", false}, DeviceNameCase{L"LPT", false},
        DeviceNameCase{L"COM\u2074", false}, DeviceNameCase{L"CONSOLE", false},
        DeviceNameCase{L"NULL", false}, DeviceNameCase{L"CONIN", false},
        DeviceNameCase{L"AUX1", false}, DeviceNameCase{L" NUL", false},
        DeviceNameCase{L"_nul.ini", false}, DeviceNameCase{L"x.nul", false},
        DeviceNameCase{L"C:\\nul\\boot.ini", false},
        DeviceNameCase{L"C:\\card\\auxiliary.ini", false},
        DeviceNameCase{L"\\\\.\\pipe\\quillon", false}),
    [](const auto& info) {
      std::string name;
      for (const wchar_t* p = info.param.path; *p != 0; ++p) {
        // GoogleTest takes only ASCII letters, digits and underscores in a test name, so other
        // characters become underscores.
        const bool plain = (*p >= L'0' && *p <= L'9') ||
                           (*p >= L'A' && *p <= L'Z') ||
                           (*p >= L'a' && *p <= L'z');
        name += plain ? static_cast<char>(*p) : '_';
      }
      // The index keeps names unique where paths turn out alike: COM with superscript 1 and with
      // superscript 2 both become "COM_", and end as "COM__8" and "COM__9". A row added in the
      // middle renames the cases after it.
      return name + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace quillon
