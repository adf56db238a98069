#include "ui/error_display.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include "ui/accessible_labels.h"
#include "ui/keyboard_return.h"

namespace quillon {

QString ApplicationTitleFor(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return ApplicationTitleFor(QCoreApplication::applicationFilePath());
}

void ShowError(const QString& text, QWidget* parent,
               QLocale::Language language) {
  QString shown = text;
  if (!shown.endsWith(u'.')) shown += u'.';
  if (parent == nullptr) parent = QApplication::activeWindow();
  // The caption is set on the box alone: an application display name would
  // also be appended to the main window's title on X11.
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), shown,
                  QMessageBox::Ok, parent);
  box.setObjectName("ErrorBox");
  MarkAsError(&box, language);
  box.exec();
  ReturnKeyboardTo(parent);
}

}  // namespace quillon
