#include "ui/windows_1252.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace quillon {

namespace {

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Windows-1252 is Latin-1 but for the bytes 0x80..0x9F, which hold these
// characters; 0 marks the five bytes that the set leaves undefined.
constexpr char16_t kBytes80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsSharedWithLatin1(char16_t c) {
  return c < 0x80 || (c >= 0xA0 && c <= 0xFF);
}

}  // namespace

std::optional<std::string> ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(size_t(text.size()));
  for (const QChar character : text) {
    const char16_t c = character.unicode();
    if (IsSharedWithLatin1(c)) {
      bytes += char(c);
      continue;
    }
    // A character outside the BMP is two surrogates, neither in the table.
    const char16_t* found =
        std::find(std::begin(kBytes80To9F), std::end(kBytes80To9F), c);
    if (found == std::end(kBytes80To9F)) return std::nullopt;
    bytes += char(0x80 + (found - std::begin(kBytes80To9F)));
  }
  return bytes;
}

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(qsizetype(bytes.size()));
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsSharedWithLatin1(b)) {
      text += QChar(b);
    } else {
      const char16_t c = kBytes80To9F[b - 0x80];
      text += c != 0 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
  }
  return text;
}

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::optional<char32_t> FirstUnwritableCharacter(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (IsControlCharacter(c) ||
        !ToWindows1252(QString::fromUcs4(&c, 1)).has_value()) {
      return c;
    }
  }
  return std::nullopt;
}

namespace {

bool HasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return IsControlCharacter(c.unicode());
  });
}

}  // namespace

std::optional<std::string> ToBootText(const QString& text) {
  const QString composed = text.normalized(QString::NormalizationForm_C);
  if (HasControlCharacter(composed)) return std::nullopt;
  return ToWindows1252(composed);
}

std::optional<QString> FromBootText(std::string_view bytes) {
  const QString text = FromWindows1252(bytes);
  // A byte that the set leaves undefined decodes to U+FFFD, which has no
  // way back.
  if (HasControlCharacter(text)) return std::nullopt;
  const std::optional<std::string> back = ToWindows1252(text);
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

QValidator::State TBootTextValidator::validate(QString& input, int& pos) const {
  // Drop line breaks rather than refuse them: text that reaches the edit
  // with them some other way than a paste or a drop (an input method, a
  // program) is still what the user meant.
  for (qsizetype i = input.size() - 1; i >= 0; --i) {
    if (IsLineBreak(input[i])) {
      input.remove(i, 1);
      if (i < pos) --pos;
    }
  }
  if (ToBootText(input)) return Acceptable;
  lastRefused_ =
      FirstUnwritableCharacter(input.normalized(QString::NormalizationForm_C));
  return Invalid;
}

}  // namespace quillon
