// A file system for tests that passes every call to the real one; a test
// overrides the one call whose fault (a failure, a wait) it makes. Header
// only, with no test framework: the core's tests and the window's use it.

#ifndef QUILLON_TESTING_FORWARDING_FILE_SYSTEM_H_
#define QUILLON_TESTING_FORWARDING_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "config/file_system.h"

namespace quillon {

// Holds no state, and hands arguments, out parameters and the returned code through unchanged. An
// override can return a code of its own or go on to real().
class TForwardingFileSystem : public TFileSystem {
 public:
  int ReadLink(const std::filesystem::path& p, bool* l,
               std::filesystem::path* t) override {
    return real().ReadLink(p, l, t);
  }
  int Status(const std::filesystem::path& p, TFileStatus* s) override {
    return real().Status(p, s);
  }
  int CheckWritable(const std::filesystem::path& p) override {
    return real().CheckWritable(p);
  }
  int ListFolder(const std::filesystem::path& f,
                 std::vector<std::filesystem::path>* n) override {
    return real().ListFolder(f, n);
  }
  int CreateNew(const std::filesystem::path& p, TFileHandle* h) override {
    return real().CreateNew(p, h);
  }
  // `w` is filled by the real call; an override that returns without making that call leaves the
  // count as the caller had it.
  int Write(TFileHandle h, std::span<const std::string_view> p,
            std::size_t* w) override {
    return real().Write(h, p, w);
  }
  int SetPermissions(TFileHandle h, std::uint32_t p) override {
    return real().SetPermissions(h, p);
  }
  int Sync(TFileHandle h) override { return real().Sync(h); }
  int OpenUncached(const std::filesystem::path& p, TFileHandle* r) override {
    return real().OpenUncached(p, r);
  }
  // The status comes with the handle from this one call, so overriding Status does not change what
  // is reported here.
  int OpenForReading(const std::filesystem::path& p, TFileHandle* r,
                     TFileStatus* s) override {
    return real().OpenForReading(p, r, s);
  }
  int Read(TFileHandle r, std::uint64_t o, char* d, std::size_t n,
           std::size_t* got) override {
    return real().Read(r, o, d, n, got);
  }
  int Rename(TFileHandle h, const std::filesystem::path& f,
             const std::filesystem::path& t, bool r) override {
    return real().Rename(h, f, t, r);
  }
  // An override that reports a failure should still make the real call, or the handle stays open.
  int Close(TFileHandle h) override { return real().Close(h); }
  int Hold(const std::filesystem::path& p, TFileHandle* h) override {
    return real().Hold(p, h);
  }
  int Release(TFileHandle h) override { return real().Release(h); }
  int SyncFolder(const std::filesystem::path& f) override {
    return real().SyncFolder(f);
  }
  int Remove(const std::filesystem::path& p) override {
    return real().Remove(p);
  }
  // Does not go through Remove above, so a fault put into Remove is not met here.
  int RemoveAbandoned(const std::filesystem::path& p) override {
    return real().RemoveAbandoned(p);
  }

 protected:
  // Calls made through this go to the real object, not back to the derived class: if the real file
  // system uses one of its own methods inside another, a test's override does not see it.
  static TFileSystem& real() { return RealFileSystem(); }
};

}  // namespace quillon

#endif  // QUILLON_TESTING_FORWARDING_FILE_SYSTEM_H_
