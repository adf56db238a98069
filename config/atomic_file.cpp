#include "config/atomic_file.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>

#include "config/io_failure.h"

namespace quillon {

namespace {

constexpr std::string_view kTempPrefix = ".bootini-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kTempAttempts = 16;

// Random rather than pid-based: process ids are reused (notably under
// Wine), and two writers must never pick the same name.
std::string RandomTempName() {
  static std::mutex mutex;
  static std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  std::uint64_t value;
  {
    std::lock_guard<std::mutex> lock(mutex);
    value = generator();
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(value));
  return std::string(kTempPrefix) + hex + std::string(kTempSuffix);
}

void Check(int error, const char* step) {
  if (error != 0) throw TIoFailure(error, step);
}

// Owns the temporary file until it has been renamed into place: closes
// and removes it on every way out, so a failure leaves nothing behind.
class TTemporaryFile {
 public:
  TTemporaryFile(TFileSystem& fs, const std::filesystem::path& folder)
      : fs_(fs) {
    for (int attempt = 0;; ++attempt) {
      path_ = folder / RandomTempName();
      int error = fs_.CreateNew(path_, &handle_);
      if (error == 0) break;
      if (error != FileExistsCode() || attempt + 1 == kTempAttempts) {
        Check(error, "create");
      }
    }
    open_ = exists_ = true;
  }

  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  ~TTemporaryFile() {
    // Errors are moot here: a failure is already on its way out.
    if (open_) fs_.Close(handle_);
    if (exists_) fs_.Remove(path_);
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t written = 0;
      Check(fs_.Write(handle_, bytes.data(), bytes.size(), &written), "write");
      // A write that stores nothing without an error would loop forever;
      // the medium has no room.
      if (written == 0) Check(DiskFullCode(), "write");
      bytes.remove_prefix(written);
    }
  }

  TFileHandle handle() const { return handle_; }

  void Close() {
    open_ = false;
    Check(fs_.Close(handle_), "close");
  }

  void RenameTo(const std::filesystem::path& target, bool replacing) {
    Check(fs_.Rename(path_, target, replacing), "rename");
    exists_ = false;
  }

 private:
  TFileSystem& fs_;
  std::filesystem::path path_;
  TFileHandle handle_ = 0;
  bool open_ = false;
  bool exists_ = false;
};

}  // namespace

bool IsTemporaryFileName(const std::filesystem::path& name) {
  const std::string text = name.filename().string();
  return text.size() == kTempPrefix.size() + 16 + kTempSuffix.size() &&
         text.starts_with(kTempPrefix) && text.ends_with(kTempSuffix);
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::string_view bytes, TFileSystem& fs) {
  std::filesystem::path resolved;
  Check(fs.ResolveLinks(target, &resolved), "resolve");
  // A bare name lives in the current folder.
  std::filesystem::path folder = resolved.parent_path();
  if (folder.empty()) folder = ".";

  TFileStatus status;
  Check(fs.Status(resolved, &status), "status");
  const bool replacing = status.kind != TFileKind::kMissing;
  if (status.kind == TFileKind::kDirectory) Check(IsFolderCode(), "status");
  // A rename would replace a device, a pipe or a socket too.
  if (status.kind == TFileKind::kOther) Check(AccessDeniedCode(), "status");
  // A rename would replace a read-only file too; writing in place would not.
  if (replacing) Check(fs.CheckWritable(resolved), "access");

  TTemporaryFile temp(fs, folder);
  temp.WriteAll(bytes);
  if (replacing) {
    Check(fs.SetPermissions(temp.handle(), status.permissions), "chmod");
  }
  // A full card often reports itself only at the flush or the close.
  Check(fs.Sync(temp.handle()), "sync");
  temp.Close();
  temp.RenameTo(resolved, replacing);
  Check(fs.SyncFolder(folder), "sync folder");
}

}  // namespace quillon
