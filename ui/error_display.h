// The application's one error display: a modal box with the error icon,
// one OK button and the application title as its caption. Every failure
// that reaches the user goes through ShowError; handlers catch their
// failure where they meet Qt (Qt must not be unwound through) and pass its
// text here.

#ifndef QUILLON_UI_ERROR_DISPLAY_H_
#define QUILLON_UI_ERROR_DISPLAY_H_

#include <QLocale>

class QString;
class QWidget;

namespace quillon {

// The title the platform gives a program that sets none: the executable's
// file name without folder and extension, first letter capital, the rest
// lower case ("/usr/bin/quillon-conf" gives "Quillon-conf").
QString ApplicationTitleFor(const QString& executablePath);

// ApplicationTitleFor the running executable.
QString ApplicationTitle();

// Shows `text` with a full stop added when it lacks one, and returns once
// the user dismissed the box. `parent` defaults to the active window;
// `language` is the text's, for screen readers (I/O failures are French).
void ShowError(const QString& text, QWidget* parent = nullptr,
               QLocale::Language language = QLocale::English);

}  // namespace quillon

#endif  // QUILLON_UI_ERROR_DISPLAY_H_
