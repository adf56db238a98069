/*
 * Checks each known error code twice: through the function that gives its text, and through an
 * exception built from the same code. The cases are a table per platform, run by one parameterized
 * test, so a new code needs a row here and no new test body. Codes without a text of their own are
 * covered too, by the fallback with the number in it.
 */
#include "config/io_failure.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace quillon {
namespace {

struct TextCase {
  int code;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and shows the code in a failure, not the raw
// bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.code; }

class IoFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(IoFailureTextTest, FrenchTextForCode) {
  EXPECT_EQ(GetParam().text, IoFailureText(GetParam().code));
  const TIoFailure failure(GetParam().code, "write");
  EXPECT_EQ(GetParam().code, failure.code());
  EXPECT_EQ("write", failure.step());
  // Both sides are C strings, so EXPECT_EQ would compare the pointers and not the characters.
  EXPECT_STREQ(GetParam().text, failure.what());
}

constexpr const char kDenied[] = "Acc\xC3\xA8s au fichier refus\xC3\xA9";

#ifdef _WIN32
// The codes are plain numbers, so the table's macros are checked against values written
// independently.
INSTANTIATE_TEST_SUITE_P(
    Windows, IoFailureTextTest,
    ::testing::Values(TextCase{2, "Fichier introuvable"},
                      TextCase{3, "Nom de fichier incorrect"},
                      TextCase{123, "Nom de fichier incorrect"},
                      TextCase{4, "Trop de fichiers ouverts"},
                      TextCase{5, kDenied}, TextCase{19, kDenied},
                      TextCase{32, kDenied}, TextCase{33, kDenied},
                      TextCase{39, "Disque plein"},
                      TextCase{112, "Disque plein"},
                      TextCase{1117, "Erreur E/S 1117"},
                      TextCase{0, "Erreur E/S 0"}),
    [](const auto& info) { return "Code_" + std::to_string(info.param.code); });
#else
// Each code may appear once, since it makes the test's name and GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    Posix, IoFailureTextTest,
    ::testing::Values(TextCase{ENOENT, "Fichier introuvable"},
                      TextCase{ENOTDIR, "Nom de fichier incorrect"},
                      TextCase{ENAMETOOLONG, "Nom de fichier incorrect"},
                      TextCase{EINVAL, "Nom de fichier incorrect"},
                      TextCase{EMFILE, "Trop de fichiers ouverts"},
                      TextCase{ENFILE, "Trop de fichiers ouverts"},
                      TextCase{EACCES, kDenied}, TextCase{EPERM, kDenied},
                      TextCase{EROFS, kDenied}, TextCase{EISDIR, kDenied},
                      TextCase{ENOSPC, "Disque plein"},
                      TextCase{EDQUOT, "Disque plein"},
                      TextCase{EIO, "Erreur E/S 5"},
                      TextCase{0, "Erreur E/S 0"}),
    [](const auto& info) { return "Code_" + std::to_string(info.param.code); });
#endif

}  // namespace
}  // namespace quillon
