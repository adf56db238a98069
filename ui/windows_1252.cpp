#include "ui/windows_1252.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace quillon {

namespace {

constexpr const char kCharset[] = "windows-1252";

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

}  // namespace

std::optional<std::string> ToWindows1252(const QString& text) {
  // A fresh encoder per call: its error flag is sticky.
  QStringEncoder encoder(kCharset);
  Q_ASSERT(encoder.isValid());
  const QByteArray bytes = encoder.encode(text);
  if (!encoder.isValid() || encoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

QString FromWindows1252(const std::string& bytes) {
  QStringDecoder decoder(kCharset);
  Q_ASSERT(decoder.isValid());
  return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool IsBootText(const QString& text) {
  return !std::any_of(text.begin(), text.end(), IsLineBreak) &&
         ToWindows1252(text).has_value();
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
  return ToWindows1252(input) ? Acceptable : Invalid;
}

}  // namespace quillon
