/*
 * Recognizes a drag of one local file and answers its event. AcceptFileDrag relies on DraggedFile,
 * whose empty file name means refusal.
 */
#include "ui/file_drop.h"

#include <QByteArray>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include "ui/native_path.h"

namespace quillon {

TDraggedFile DraggedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  TDraggedFile file{urls.first().toLocalFile(), {}};
  // The list as it came, for the bytes that QUrl cannot hold.
  for (const QByteArray& line : mime->data("text/uri-list").split('\n')) {
    // The list's lines end in CRLF, so a blank one still holds a carriage return until trimmed; #
    // starts a comment.
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    file.native = NativePathOfUri(line);
    break;
  }
  return file;
}

bool AcceptFileDrag(QDropEvent* event) {
  // A source that does not offer copying is refused even when its file would do.
  if (DraggedFile(event->mimeData()).fileName.isEmpty() ||
      !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace quillon
