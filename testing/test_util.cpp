#include "testing/test_util.h"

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

std::string TRecordingFileSystem::Name(
    const std::filesystem::path& path) const {
  if (IsTemporaryFileName(path.filename())) {
    return Name(path.parent_path() / "<temp>");
  }
  const std::filesystem::path relative = path.lexically_relative(base_);
  return relative.empty() || relative.native().starts_with(
                                 std::filesystem::path("..").native())
             ? path.generic_string()
             : relative.generic_string();
}

void TRecordingFileSystem::Record(const std::string& call,
                                  const std::filesystem::path& path) {
  calls_.push_back(call + " " + Name(path));
}

int TRecordingFileSystem::ReadLink(const std::filesystem::path& p, bool* l,
                                   std::filesystem::path* t) {
  Record("resolve", p);
  return real().ReadLink(p, l, t);
}
int TRecordingFileSystem::Status(const std::filesystem::path& p,
                                 TFileStatus* s) {
  Record("status", p);
  return real().Status(p, s);
}
int TRecordingFileSystem::CheckWritable(const std::filesystem::path& p) {
  Record("access", p);
  return real().CheckWritable(p);
}
int TRecordingFileSystem::ListFolder(const std::filesystem::path& f,
                                     std::vector<std::filesystem::path>* n) {
  Record("list", f);
  return real().ListFolder(f, n);
}
int TRecordingFileSystem::CreateNew(const std::filesystem::path& p,
                                    TFileHandle* h) {
  Record("create", p);
  const int error = real().CreateNew(p, h);
  if (error == 0) handles_[*h] = p;
  return error;
}
int TRecordingFileSystem::Write(TFileHandle h,
                                std::span<const std::string_view> p,
                                std::size_t* w) {
  Record("write", handles_[h]);
  return real().Write(h, p, w);
}
int TRecordingFileSystem::SetPermissions(TFileHandle h, std::uint32_t p) {
  Record("chmod", handles_[h]);
  return real().SetPermissions(h, p);
}
int TRecordingFileSystem::Sync(TFileHandle h) {
  Record("sync", handles_[h]);
  return real().Sync(h);
}
int TRecordingFileSystem::OpenUncached(const std::filesystem::path& p,
                                       TFileHandle* r) {
  Record("open uncached", p);
  const int error = real().OpenUncached(p, r);
  if (error == 0) handles_[*r] = p;
  return error;
}
int TRecordingFileSystem::Read(TFileHandle r, std::uint64_t o, char* d,
                               std::size_t n, std::size_t* got) {
  Record("read", handles_[r]);
  return real().Read(r, o, d, n, got);
}
int TRecordingFileSystem::Rename(TFileHandle h, const std::filesystem::path& f,
                                 const std::filesystem::path& t, bool r) {
  calls_.push_back("rename " + Name(f) + " -> " + Name(t));
  const int error = real().Rename(h, f, t, r);
  if (error == 0) handles_[h] = t;
  return error;
}
int TRecordingFileSystem::Close(TFileHandle h) {
  Record("close", handles_[h]);
  handles_.erase(h);
  return real().Close(h);
}
int TRecordingFileSystem::Hold(const std::filesystem::path& p, TFileHandle* h) {
  Record("hold", p);
  const int error = real().Hold(p, h);
  if (error == 0) handles_[*h] = p;
  return error;
}
int TRecordingFileSystem::Release(TFileHandle h) {
  Record("release", handles_[h]);
  handles_.erase(h);
  return real().Release(h);
}
int TRecordingFileSystem::SyncFolder(const std::filesystem::path& f) {
  Record("sync folder", f);
  return real().SyncFolder(f);
}
int TRecordingFileSystem::Remove(const std::filesystem::path& p) {
  Record("remove", p);
  return real().Remove(p);
}
int TRecordingFileSystem::RemoveAbandoned(const std::filesystem::path& p) {
  Record("remove abandoned", p);
  return real().RemoveAbandoned(p);
}

}  // namespace quillon
