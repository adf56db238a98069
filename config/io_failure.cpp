/*
 * Turns an OS error code into a French text by searching a table chosen at compile time for the
 * platform, and builds the exception that shows that text as its what().
 */
#include "config/io_failure.h"

#include <initializer_list>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace quillon {

namespace {

struct TTextRow {
  // Refers to an array it does not own; the rows sit in a namespace-scope table, so the arrays
  // last as long as the program.
  std::initializer_list<int> codes;
  const char* text;
};

// UTF-8 spelled out so that the source encoding cannot change the text.
constexpr const char kAccessDenied[] = "Acc\xC3\xA8s au fichier refus\xC3\xA9";

#ifdef _WIN32
const TTextRow kTexts[] = {
    {{ERROR_FILE_NOT_FOUND}, "Fichier introuvable"},
    {{ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME}, "Nom de fichier incorrect"},
    {{ERROR_TOO_MANY_OPEN_FILES}, "Trop de fichiers ouverts"},
    {{ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION,
      ERROR_LOCK_VIOLATION},
     kAccessDenied},
    {{ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL}, "Disque plein"},
};
#else
const TTextRow kTexts[] = {
    {{ENOENT}, "Fichier introuvable"},
    {{ENOTDIR, ENAMETOOLONG, EINVAL}, "Nom de fichier incorrect"},
    {{EMFILE, ENFILE}, "Trop de fichiers ouverts"},
    {{EACCES, EPERM, EROFS, EISDIR}, kAccessDenied},
    {{ENOSPC, EDQUOT}, "Disque plein"},
};
#endif

}  // namespace

std::string IoFailureText(int code) {
  for (const TTextRow& row : kTexts) {
    for (int known : row.codes) {
      if (known == code) return row.text;
    }
  }
  // Reached when no row lists the code, 0 included, so the text is never empty.
  return "Erreur E/S " + std::to_string(code);
}

// The step stays out of what() and is read through step().
TIoFailure::TIoFailure(int code, std::string step)
    : std::runtime_error(IoFailureText(code)),
      code_(code),
      step_(std::move(step)) {}

}  // namespace quillon
