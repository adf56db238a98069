// An I/O failure: a file step that the operating system refused. It carries
// the OS error code of that step (errno on POSIX, GetLastError() on Windows),
// the name of the step for diagnostics, and a French text for display.
//
// Users know two of these texts by heart: "Accès au fichier refusé" for
// access denied and "Erreur E/S <code>" for a code without a text of its
// own. The others follow the same style.

#ifndef QUILLON_CONFIG_IO_FAILURE_H_
#define QUILLON_CONFIG_IO_FAILURE_H_

#include <stdexcept>
#include <string>

namespace quillon {

// The display text for an OS error code of this platform, in UTF-8.
std::string IoFailureText(int code);

class TIoFailure : public std::runtime_error {
 public:
  // `step` names the OS call that failed ("create", "write", "rename"...).
  TIoFailure(int code, std::string step);

  int code() const { return code_; }
  const std::string& step() const { return step_; }
  // Same as what(): the text for display, without a final full stop.
  std::string text() const { return what(); }

 private:
  int code_;
  std::string step_;
};

}  // namespace quillon

#endif  // QUILLON_CONFIG_IO_FAILURE_H_
