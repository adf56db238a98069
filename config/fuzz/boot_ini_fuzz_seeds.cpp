// Writes the fuzzer's seeds, each a boot.ini made by the writer itself:
// boot_ini_fuzz_seeds FOLDER.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "config/boot_config.h"
#include "config/boot_ini.h"

namespace {

using quillon::TBootConfig;

TBootConfig Seed(int index) {
  TBootConfig config = quillon::DefaultBootConfig();
  switch (index) {
    case 0:
      return config;
    case 1:  // Eight empty strings: the shortest file.
      return TBootConfig{8, 7, {}, {}, {31, 0, 0}, {0, 0, 31}};
    case 2:  // Odd text part, bytes 0x80..0xFF, and a control byte.
      config.bootDefault = 3;
      config.names = {"X", "\xE9t\xE9 \x80\xFF", "", "a\tb"};
      config.paths[1] = "gp:\\\xC0\\";
      return config;
    default:  // Color words whose bytes are CR LF.
      config.bootDefault = 5;
      config.selectionDefault = 0;
      config.paths[3].clear();
      config.textColor = config.backgroundColor = {1, 8, 6};
      return config;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    for (int i = 0; i < 4; ++i) {
      quillon::WriteBootIni(std::filesystem::path(argv[1]) /
                                ("seed" + std::to_string(i) + ".ini"),
                            Seed(i));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
