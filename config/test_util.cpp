/*
 * Gives a test a temporary folder of its own and helpers to fill, read and list it. SetUp makes
 * the folder before the test body runs and TearDown deletes it afterwards. Reading and writing
 * report trouble as test failures, while ListFolder lets the exception of directory_iterator
 * through.
 */
#include "config/test_util.h"

#include "config/atomic_file.h"

#include <fstream>
#include <iterator>
#include <random>

namespace quillon {

void TempFolderTest::SetUp() {
  std::random_device device;
  folder_ = std::filesystem::temp_directory_path() /
            ("quillon-test-" + std::to_string(device()) + "-" +
             std::to_string(device()));
  std::filesystem::create_directory(folder_);
}

void TempFolderTest::TearDown() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without the owner's rights remove_all could
  // not list or empty it.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a write error that would otherwise pass unseen in the destructor.
  // ASSERT_TRUE leaves only this function, so the calling test goes on.
  ASSERT_TRUE(out.flush()) << "cannot write " << path;
}

std::set<std::string> ListFolder(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TIoFailure ExpectReplaceFailure(const std::filesystem::path& target,
                                std::string_view bytes, TFileSystem& fs) {
  try {
    ReplaceFileAtomically(target, bytes, fs);
  } catch (const TIoFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "replacing " << target << " succeeded";
  return TIoFailure(0, "none");
}

}  // namespace quillon
