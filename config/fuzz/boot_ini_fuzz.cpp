// libFuzzer target of the reader. Any bytes may come from a card, so for
// any input: no crash, no hang, no sanitizer report; and an input that
// reads as a boot.ini is a record the writer takes and writes back as the
// same bytes, bit 0 of the two color words aside (the writer always sets
// it, the reader ignores it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/boot_config.h"
#include "config/boot_ini.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "boot_ini_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quillon::TBootConfig config;
  try {
    config = quillon::ParseBootIni(bytes);
  } catch (const quillon::TMalformedBootIni&) {
    return 0;
  }
  try {
    quillon::ValidateBootConfig(config);
  } catch (const quillon::TInvalidBootConfig& invalid) {
    Fail(invalid.what());
  }
  // The input with bit 0 set in the low bytes of both color words.
  std::string expected(bytes);
  expected[size - 4] = static_cast<char>(expected[size - 4] | 1);
  expected[size - 2] = static_cast<char>(expected[size - 2] | 1);
  if (quillon::FormatBootIni(config) != expected) {
    Fail("written back as other bytes");
  }
  return 0;
}
