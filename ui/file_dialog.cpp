#include "ui/file_dialog.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QScopeGuard>

#include "ui/keyboard_return.h"

namespace quillon {

namespace {

// Qt's providers find a file's type and icon from its first bytes when its
// name does not tell (no glob matches ".ini"), on the window's thread: a
// card whose reads stall would stall the window with them. This one asks
// the name only.
class TNameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return icons_.icon(type); }

  // By kind alone: a themed icon per type would search the icon theme's
  // folders for every file listed, on the window's thread.
  QIcon icon(const QFileInfo& info) const override {
    return icons_.icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                    : QAbstractFileIconProvider::File);
  }

  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QFileDialog::tr("Folder");
    const QMimeType mime = Mime(info);
    // No known type for the name (".ini" has none), or no type known at
    // all (a Qt built without its MIME database): the suffix says it.
    if ((mime.isDefault() || !mime.isValid()) && !info.suffix().isEmpty()) {
      return QFileDialog::tr("%1 File").arg(info.suffix());
    }
    if (!mime.isValid()) return QFileDialog::tr("File");
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeType Mime(const QFileInfo& info) const {
    return mimes_.mimeTypeForFile(info.fileName(),
                                  QMimeDatabase::MatchExtension);
  }

  QMimeDatabase mimes_;
  // Only its icons by kind, which read no file.
  QFileIconProvider icons_;
};

QFileDialog* CreateFileDialog(QWidget* parent, bool save) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(save ? "SaveDialog1" : "OpenDialog1");
  // One for the whole run, never destroyed: the dialog's folder model asks
  // it from a thread of its own, which may outlive the dialog a moment.
  static TNameOnlyIconProvider* const icons = new TNameOnlyIconProvider;
  dialog->setIconProvider(icons);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave
                             : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilter("Gp32 boot configuration (boot.ini)");
  // The platform's own words: Windows' dialog shows no title when given
  // none.
  dialog->setWindowTitle(save ? QFileDialog::tr("Save As")
                              : QFileDialog::tr("Open"));
  if (save) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  return dialog;
}

}  // namespace

QString AskFileNameWithDialog(QWidget* parent, TFileNameQuestion question,
                              const QString& proposed, QFileDialog** shown) {
  const bool save = question == TFileNameQuestion::kSave;
  const QPointer<QFileDialog> dialog = CreateFileDialog(parent, save);
  *shown = dialog;
  const auto destroy = qScopeGuard([&] {
    *shown = nullptr;
    delete dialog.data();
  });
  // The folder and the name apart: Windows' own dialog keeps only the name
  // of a selected path and opens in its own folder, where confirming the
  // proposal would write a new file instead of replacing the user's.
  if (!proposed.isEmpty()) {
    const QFileInfo info(proposed);
    dialog->setDirectory(info.absolutePath());
    dialog->selectFile(info.fileName());
  }
  const int result = dialog->exec();
  ReturnKeyboardTo(parent);
  if (dialog.isNull()) return QString();
  // Return on a completed file name can leave the completer's popup open
  // over the window, where it would swallow the next click.
  for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
    if (completer->popup() != nullptr) completer->popup()->hide();
  }
  if (result != QDialog::Accepted) return QString();
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return QString();
  return save ? WithIniExtension(files.first()) : files.first();
}

QString WithIniExtension(const QString& fileName) {
  // Not the dialogs' default suffix: some compare it with the extension
  // typed by case, and write "BOOT.INI.ini" beside the card's BOOT.INI.
  const QString name = QFileInfo(fileName).fileName();
  if (name.isEmpty() || name.contains('.')) return fileName;
  return fileName + ".ini";
}

}  // namespace quillon
