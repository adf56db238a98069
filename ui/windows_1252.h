// The bridge between the edits' Unicode text and boot.ini's 8-bit strings,
// which are in Windows-1252 (the Western European 8-bit set). Conversion
// uses the set's own table, so it needs no converter from Qt or the system
// (loading ICU's cost the program a megabyte at start); nothing here falls
// back to UTF-8 or substitutes a character that the set lacks.
//
// Boot text is what a name or path may hold: text that, composed (Unicode
// NFC, so that "e" + U+0301 counts as "é"), has a Windows-1252 byte for
// every character and holds no control character (C0, DEL or C1, line
// breaks included), which the device cannot show and which a line break
// would turn into two lines of the file.
//
// TBootTextValidator keeps an edit's text writable: it refuses input that
// is not boot text, so typing, pasting or dropping such a character leaves
// the edit as it was, and says which character it refused. It drops CR and
// LF from text that reaches it with them (TBootTextEdit turns pasted and
// dropped lines into one before that).

#ifndef QUILLON_UI_WINDOWS_1252_H_
#define QUILLON_UI_WINDOWS_1252_H_

#include <QValidator>

#include <optional>
#include <string>
#include <string_view>

class QString;

namespace quillon {

// The bytes of `text`, or nothing when a character has no byte.
std::optional<std::string> ToWindows1252(const QString& text);

// The text of `bytes`; a byte that the set leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) becomes U+FFFD.
QString FromWindows1252(std::string_view bytes);

// A C0 or C1 control character or DEL.
bool IsControlCharacter(char32_t c);

// The first character of `text`, taken as it stands, that boot text
// cannot hold, or nothing when there is none.
std::optional<char32_t> FirstUnwritableCharacter(const QString& text);

// The bytes of `text`, composed, when it is boot text; otherwise nothing.
std::optional<std::string> ToBootText(const QString& text);

// The text an edit shows for bytes read from a boot.ini, or nothing when a
// byte is one that an edit would refuse (undefined in Windows-1252, or a
// control character).
std::optional<QString> FromBootText(std::string_view bytes);

class TBootTextValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;

  // The character for which validate() last refused its input (the first
  // one the composed input cannot hold); nothing before any refusal.
  std::optional<char32_t> LastRefused() const { return lastRefused_; }

 private:
  mutable std::optional<char32_t> lastRefused_;
};

}  // namespace quillon

#endif  // QUILLON_UI_WINDOWS_1252_H_
