#include "ui/windows_1252.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillon {

namespace {

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Qt's named converters come from ICU. A Qt without ICU on a Western
// European Windows still has the set as the system's ANSI code page.
template <typename TConverter>
TConverter MakeConverter() {
  TConverter named("windows-1252");
#ifdef _WIN32
  if (!named.isValid() && GetACP() == 1252) {
    return TConverter(QStringConverter::System);
  }
#endif
  return named;
}

}  // namespace

bool HasWindows1252() { return MakeConverter<QStringEncoder>().isValid(); }

std::optional<std::string> ToWindows1252(const QString& text) {
  // Fresh converters per call: their error flags are sticky.
  QStringEncoder encoder = MakeConverter<QStringEncoder>();
  QStringDecoder decoder = MakeConverter<QStringDecoder>();
  if (!encoder.isValid() || !decoder.isValid()) return std::nullopt;
  const QByteArray bytes = encoder.encode(text);
  // The round trip also catches converters that substitute a character
  // without reporting it (Windows' own does).
  if (encoder.hasError() || QString(decoder.decode(bytes)) != text) {
    return std::nullopt;
  }
  return bytes.toStdString();
}

QString FromWindows1252(const std::string& bytes) {
  QStringDecoder decoder = MakeConverter<QStringDecoder>();
  return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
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
  const QString text = FromWindows1252(std::string(bytes));
  // A byte that the set leaves undefined decodes to a control character or
  // to no character of its own, and then fails the way back.
  if (HasControlCharacter(text)) return std::nullopt;
  const std::optional<std::string> back = ToWindows1252(text);
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

QValidator::State TBootTextValidator::validate(QString& input, int& pos) const {
  // Drop line breaks rather than refuse them: a pasted line often ends in
  // one, and the rest of it is what the user meant.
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
