// Files dropped on the window. A drag of exactly one local file is taken,
// always as a copy (a move would tell the program it came from to delete
// it); anything else is left to the widget under it (an edit takes text).

#ifndef QUILLON_UI_FILE_DROP_H_
#define QUILLON_UI_FILE_DROP_H_

#include <QString>

#include <filesystem>

class QDropEvent;
class QMimeData;

namespace quillon {

// The one local file that a drag carries: its name as Qt shows it and its
// exact name (the bytes of a Linux name that is not UTF-8 included, from
// the URI list as it came). An empty name when the drag carries anything
// else.
struct TDraggedFile {
  QString fileName;
  std::filesystem::path native;
};
TDraggedFile DraggedFile(const QMimeData* mime);

// Accepts a drag or drop event of one file as a copy and returns true, or
// ignores it and returns false.
bool AcceptFileDrag(QDropEvent* event);

}  // namespace quillon

#endif  // QUILLON_UI_FILE_DROP_H_
