// The bridge between the edits' Unicode text and boot.ini's 8-bit strings,
// which are in Windows-1252 (the Western European 8-bit set). Conversion
// goes through Qt's converter only; nothing here falls back to UTF-8 or
// substitutes a character that the set lacks.
//
// TBootTextValidator keeps an edit's text writable: it drops CR and LF
// (a single-line entry cannot carry a line break) and refuses any input
// that Windows-1252 cannot represent, so typing, pasting or dropping such a
// character leaves the edit as it was.

#ifndef QUILLON_UI_WINDOWS_1252_H_
#define QUILLON_UI_WINDOWS_1252_H_

#include <QValidator>

#include <optional>
#include <string>

class QString;

namespace quillon {

// False when this Qt has no converter for the set; nothing can be written.
bool HasWindows1252();

// The bytes of `text`, or nothing when a character has no byte.
std::optional<std::string> ToWindows1252(const QString& text);

QString FromWindows1252(const std::string& bytes);

// The bytes of `text` when it can go into boot.ini as it stands (every
// character has a byte and there is no CR or LF), otherwise nothing.
std::optional<std::string> ToBootText(const QString& text);

class TBootTextValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;
};

}  // namespace quillon

#endif  // QUILLON_UI_WINDOWS_1252_H_
