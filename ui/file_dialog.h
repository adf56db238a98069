// The file dialogs of the window: the save dialog of "Make boot.ini" and
// the open dialog of Ctrl+O, with one filter. Each is made for its question
// and destroyed once answered: a hidden dialog still watches its folder,
// and its "Look in" box keeps telling screen readers of every change.
//
// Listing a folder never reads a file: the dialogs tell a file's type from
// its name, so a card whose reads stall cannot stall the window through
// them.

#ifndef QUILLON_UI_FILE_DIALOG_H_
#define QUILLON_UI_FILE_DIALOG_H_

#include <QString>

class QFileDialog;
class QWidget;

namespace quillon {

// What the form asks a file dialog for.
enum class TFileNameQuestion { kSave, kOpen };

// Shows the dialog for `question` over `parent`, in the folder of
// `proposed` with its name filled in (nothing proposed: the dialog's own
// start), and returns the file confirmed, or an empty name when the user
// cancelled. While it is open `*shown` points at it, null otherwise.
QString AskFileNameWithDialog(QWidget* parent, TFileNameQuestion question,
                              const QString& proposed, QFileDialog** shown);

// The name a user confirmed in the save dialog, as it is written: one with
// no extension gets ".ini" ("boot" is written as boot.ini, the name the
// device reads); any other is kept as confirmed, whatever its case.
QString WithIniExtension(const QString& fileName);

}  // namespace quillon

#endif  // QUILLON_UI_FILE_DIALOG_H_
