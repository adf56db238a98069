#include "config/atomic_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// Linux's own limit on links followed in one lookup, kept on every
// platform so that a chain of links means the same everywhere.
constexpr int kMaxLinks = 40;
// Large enough that the read-back costs little more than the reads.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// The kernel would refuse to open through a link that another user planted
// in a shared folder (MayFollowLink), but the links here are followed by
// hand, and the rename would never ask it: the rule is applied here, as
// access denied, before anything is written.
void CheckMayFollow(TFileSystem& fs, const std::filesystem::path& link) {
  // "." of the folder: the folder itself, even when its name is a link.
  TFileStatus folder;
  Check(fs.Status(link.parent_path() / ".", &folder), "resolve");
  TFileStatus status;
  Check(fs.Status(link, &status), "resolve");
  if (!MayFollowLink(status, folder)) Check(AccessDeniedCode(), "resolve");
}

// The file that `path` finally names once every symbolic link in its last
// component is followed, whether or not that file exists: a dangling link
// names the file to create. A relative link is read from its own folder.
// More than kMaxLinks links is a loop.
std::filesystem::path ResolveLinks(TFileSystem& fs,
                                   const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hops = 0;; ++hops) {
    bool isLink = false;
    std::filesystem::path next;
    Check(fs.ReadLink(current, &isLink, &next), "resolve");
    if (!isLink) return current;
    if (hops == kMaxLinks) Check(LinkLoopCode(), "resolve");
    CheckMayFollow(fs, current);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
}

// Temporary files that killed writers or pulled cards left: on a small card
// they would fill it. A live writer's file is refused by RemoveAbandoned,
// and a folder that cannot be listed is no reason not to write.
void RemoveLeftovers(TFileSystem& fs, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  if (fs.ListFolder(folder, &names) != 0) return;
  for (const std::filesystem::path& name : names) {
    if (IsTemporaryFileName(name)) fs.RemoveAbandoned(folder / name);
  }
}

std::size_t TotalSize(std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  return total;
}

struct TAlignedDelete {
  void operator()(char* data) const {
    ::operator delete[](data, std::align_val_t{kReadAlignment});
  }
};

// Compares a stream of reads with the pieces, in order.
class TPieceMatcher {
 public:
  explicit TPieceMatcher(std::span<const std::string_view> pieces)
      : pieces_(pieces) {}

  // False as soon as `data` differs from what comes next, or runs past it.
  bool Match(const char* data, std::size_t size) {
    while (size > 0) {
      if (index_ == pieces_.size()) return false;
      std::string_view rest = pieces_[index_].substr(offset_);
      const std::size_t n = rest.size() < size ? rest.size() : size;
      if (n > 0 && std::memcmp(rest.data(), data, n) != 0) return false;
      data += n;
      size -= n;
      offset_ += n;
      if (offset_ == pieces_[index_].size()) {
        ++index_;
        offset_ = 0;
      }
    }
    return true;
  }

  bool AtEnd() {
    while (index_ < pieces_.size() && pieces_[index_].size() == offset_) {
      ++index_;
      offset_ = 0;
    }
    return index_ == pieces_.size();
  }

 private:
  std::span<const std::string_view> pieces_;
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
};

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
    if (reading_) fs_.Close(reader_);
    if (open_) fs_.Close(handle_);
    if (exists_) fs_.Remove(path_);
  }

  void WriteAll(std::span<const std::string_view> pieces) {
    std::vector<std::string_view> rest(pieces.begin(), pieces.end());
    std::span<std::string_view> left(rest);
    for (;;) {
      while (!left.empty() && left.front().empty()) left = left.subspan(1);
      if (left.empty()) return;
      std::size_t written = 0;
      Check(fs_.Write(handle_, left, &written), "write");
      // A write that stores nothing without an error would loop forever;
      // the medium has no room.
      if (written == 0) Check(DiskFullCode(), "write");
      while (written > 0) {
        const std::size_t n =
            written < left.front().size() ? written : left.front().size();
        left.front().remove_prefix(n);
        written -= n;
        if (left.front().empty()) left = left.subspan(1);
      }
    }
  }

  // Reads the file back from the medium: a card or reader that drops or
  // changes bytes while reporting success must not replace a good file.
  void Verify(std::span<const std::string_view> pieces) {
    Check(fs_.OpenUncached(path_, &reader_), "verify");
    reading_ = true;
    std::size_t chunk = kReadChunk;
    const std::size_t total = TotalSize(pieces);
    // A small file needs no large buffer; one spare block sees the end.
    if (total < chunk) chunk = (total / kReadAlignment + 1) * kReadAlignment;
    std::unique_ptr<char[], TAlignedDelete> buffer(
        new (std::align_val_t{kReadAlignment}) char[chunk]);
    TPieceMatcher matcher(pieces);
    for (std::uint64_t offset = 0;;) {
      std::size_t read = 0;
      Check(fs_.Read(reader_, offset, buffer.get(), chunk, &read), "verify");
      if (read == 0) break;
      if (!matcher.Match(buffer.get(), read)) Check(BadDataCode(), "verify");
      offset += read;
    }
    if (!matcher.AtEnd()) Check(BadDataCode(), "verify");
    reading_ = false;
    Check(fs_.Close(reader_), "verify");
  }

  TFileHandle handle() const { return handle_; }

  // Renamed while still open, so that no other writer's clean-up can take
  // it for a leftover in between.
  void RenameTo(const std::filesystem::path& target, bool replacing) {
    Check(fs_.Rename(handle_, path_, target, replacing), "rename");
    exists_ = false;
  }

  // After the rename: the new file's directory entry is its own, flushed
  // with it (on vfat nothing else writes it, not even the folder's flush).
  void SyncRenamed() { Check(fs_.Sync(handle_), "sync"); }

  void Close() {
    open_ = false;
    Check(fs_.Close(handle_), "close");
  }

 private:
  TFileSystem& fs_;
  std::filesystem::path path_;
  TFileHandle handle_ = 0;
  TFileHandle reader_ = 0;
  bool open_ = false;
  bool reading_ = false;
  bool exists_ = false;
};

// The file being replaced, held from before the rename until the new
// file's directory entry is on the medium: were it freed first, its
// clusters could be reused or marked free on the card while the name there
// still points at them.
class THeldFile {
 public:
  THeldFile(TFileSystem& fs, const std::filesystem::path& path) : fs_(fs) {
    Check(fs_.Hold(path, &holder_), "hold");
    held_ = true;
  }

  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

  ~THeldFile() {
    if (held_) fs_.Release(holder_);
  }

  void Release() {
    held_ = false;
    Check(fs_.Release(holder_), "release");
  }

 private:
  TFileSystem& fs_;
  TFileHandle holder_ = 0;
  bool held_ = false;
};

}  // namespace

bool IsTemporaryFileName(const std::filesystem::path& name) {
  const std::string text = name.filename().string();
  return text.size() == kTempPrefix.size() + 16 + kTempSuffix.size() &&
         text.starts_with(kTempPrefix) && text.ends_with(kTempSuffix) &&
         text.find_first_not_of("0123456789abcdef", kTempPrefix.size()) ==
             kTempPrefix.size() + 16;
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::span<const std::string_view> pieces,
                           TFileSystem& fs) {
  const std::filesystem::path resolved = ResolveLinks(fs, target);
  // A bare name lives in the current folder.
  std::filesystem::path folder = resolved.parent_path();
  if (folder.empty()) folder = ".";

  TFileStatus status;
  Check(fs.Status(resolved, &status), "status");
  const bool replacing = status.kind != TFileKind::kMissing;
  if (status.kind == TFileKind::kDirectory) Check(IsFolderCode(), "status");
  // A rename would replace a device, a pipe or a socket too.
  if (replacing && status.kind != TFileKind::kRegular) {
    Check(AccessDeniedCode(), "status");
  }
  // A rename would replace a read-only file too; writing in place would not.
  if (replacing) Check(fs.CheckWritable(resolved), "access");

  RemoveLeftovers(fs, folder);
  TTemporaryFile temp(fs, folder);
  temp.WriteAll(pieces);
  if (replacing) {
    const int error = fs.SetPermissions(
        temp.handle(), ReplacementPermissions(status.permissions));
    if (!IsPermissionsUnsupportedCode(error)) Check(error, "chmod");
  }
  // The folder first: on vfat its flush writes the FAT, where the clusters
  // of the new file are taken, while the file's entry on the card still
  // names none. Flushed the other way, a card pulled in between keeps an
  // entry that points at free clusters, and the next write's removal of
  // that leftover makes the kernel set the card read-only.
  Check(fs.SyncFolder(folder), "sync folder");
  // A full card often reports itself only at the flush.
  Check(fs.Sync(temp.handle()), "sync");
  temp.Verify(pieces);
  std::optional<THeldFile> old;
  if (replacing) old.emplace(fs, resolved);
  temp.RenameTo(resolved, replacing);
  // In this order, measured on the kernel's vfat driver at every point a
  // card can be pulled: the new entry is flushed while the old file's
  // clusters are still allocated; only then is the old file freed, and the
  // folder's flush writes the temporary file's entry gone and the freed
  // clusters.
  temp.SyncRenamed();
  if (old) old->Release();
  temp.Close();
  Check(fs.SyncFolder(folder), "sync folder");
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           std::string_view bytes, TFileSystem& fs) {
  ReplaceFileAtomically(target, std::span<const std::string_view>(&bytes, 1),
                        fs);
}

}  // namespace quillon
