#include "ui/boot_text_edit.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTimer>
#include <QToolTip>

#include <limits>

#include "ui/accessible_labels.h"
#include "ui/windows_1252.h"

namespace quillon {

namespace {

constexpr int kHintMilliseconds = 10000;

// What separates a pasted text's lines, or the cells of a copied table
// row: each run of them becomes one space.
bool IsSeparator(QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; }

// Whether QLineEdit would insert a key's text: printable, and not typed
// with Ctrl (AltGr, which is Ctrl+Alt, still types).
bool TypesText(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers == Qt::ControlModifier ||
      modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
    return false;
  }
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

// Painted as Qt paints a tooltip, but a part of the window, above its
// controls, that the mouse goes through: a click on it is the click of the
// control beneath. (A tooltip is a window of its own, which takes the
// click.)
class TRefusalHint : public QLabel {
 public:
  explicit TRefusalHint(QWidget* window) : QLabel(window) {
    setObjectName("RefusalHint");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth,
                                       nullptr, this));
    setIndent(1);
    // Screen readers speak a notification when it is shown, whatever has
    // the focus, and a tooltip only when the user asks for tooltips.
    SetAccessibleRole(this, QAccessible::Notification);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QStylePainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, frame);
    painter.end();
    QLabel::paintEvent(event);
  }
};

}  // namespace

QString OneLine(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsSeparator(text[begin])) ++begin;
  while (end > begin && IsSeparator(text[end - 1])) --end;
  QString line;
  line.reserve(end - begin);
  for (qsizetype i = begin; i < end; ++i) {
    if (!IsSeparator(text[i])) {
      line += text[i];
    } else if (!IsSeparator(text[i - 1])) {
      line += u' ';
    }
  }
  return line;
}

QString RefusalText(char32_t refused) {
  const QString code =
      QString("U+%1").arg(uint(refused), 4, 16, QChar(u'0')).toUpper();
  if (IsControlCharacter(refused)) {
    return QObject::tr(
               "boot.ini cannot hold this character: %1, a control "
               "character")
        .arg(code);
  }
  QString shown = QString::fromUcs4(&refused, 1);
  // A combining mark alone is drawn on a dotted circle, as character
  // charts show it.
  const QChar::Category category = QChar::category(refused);
  if (category == QChar::Mark_NonSpacing ||
      category == QChar::Mark_SpacingCombining ||
      category == QChar::Mark_Enclosing) {
    shown.prepend(QChar(0x25CC));
  }
  return QObject::tr("boot.ini cannot hold this character: %1 (%2)")
      .arg(shown, code);
}

TBootTextEdit::TBootTextEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new TBootTextValidator(this)) {
  // Names and paths have no length limit; Qt's default is 32767.
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(validator_);
  connect(this, &QLineEdit::inputRejected, this, &TBootTextEdit::ShowRefusal);
}

void TBootTextEdit::keyPressEvent(QKeyEvent* event) {
  HideRefusal();
  if (event == QKeySequence::Paste && !isReadOnly()) {
    PasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  // Refused before the edit is touched: Qt's way, inserting and undoing,
  // tells screen readers of a deletion and an insertion that the user
  // never sees ("Selection deleted.").
  if (!isReadOnly() && TypesText(event) && !Accepts(event->text())) {
    ShowRefusal();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TBootTextEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the X11 selection.
  if (event->button() == Qt::MiddleButton && !isReadOnly() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    PasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TBootTextEdit::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (isReadOnly() || !data->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  // Qt's drop places the cursor and keeps the selection right; it gets
  // the text as one line.
  QMimeData line;
  line.setText(OneLine(data->text()));
  QDropEvent lineDrop(event->position(), event->possibleActions(), &line,
                      event->buttons(), event->modifiers(), event->type());
  lineDrop.setDropAction(event->dropAction());
  EndUndoStep();
  QLineEdit::dropEvent(&lineDrop);
  EndUndoStep();
  event->setDropAction(lineDrop.dropAction());
  event->setAccepted(lineDrop.isAccepted());
}

void TBootTextEdit::focusOutEvent(QFocusEvent* event) {
  HideRefusal();
  QLineEdit::focusOutEvent(event);
}

void TBootTextEdit::hideEvent(QHideEvent* event) {
  HideRefusal();
  QLineEdit::hideEvent(event);
}

#ifndef QT_NO_CONTEXTMENU
void TBootTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // The menu's Paste goes to this edit's paste, not to QLineEdit's.
  for (QAction* action : menu->actions()) {
    if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))) {
      connect(action, &QAction::triggered, this,
              [this] { PasteFrom(QClipboard::Clipboard); });
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}
#endif

void TBootTextEdit::PasteFrom(QClipboard::Mode mode) {
  const QString text = OneLine(QGuiApplication::clipboard()->text(mode));
  if (text.isEmpty() && !hasSelectedText()) return;
  if (!Accepts(text)) {
    ShowRefusal();
    return;
  }
  InsertAsOneStep(text);
}

bool TBootTextEdit::Accepts(const QString& inserted) const {
  QString changed = text();
  int cursor = cursorPosition();
  if (hasSelectedText()) {
    cursor = selectionStart();
    changed.remove(cursor, selectionLength());
  }
  changed.insert(cursor, inserted);
  cursor += int(inserted.size());
  return validator_->validate(changed, cursor) != QValidator::Invalid;
}

void TBootTextEdit::InsertAsOneStep(const QString& text) {
  EndUndoStep();
  insert(text);
  EndUndoStep();
}

void TBootTextEdit::EndUndoStep() {
  // QLineEdit ends an Undo step whenever its cursor moves, as when Qt's
  // own paste ends one; a move away and back ends it without a trace.
  const int cursor = cursorPosition();
  const int away = cursor > 0 ? cursor - 1 : cursor + 1;
  if (away > text().size()) return;  // empty: no step to end
  const bool selected = hasSelectedText();
  const int start = selectionStart();
  const int length = selectionLength();
  setCursorPosition(away);
  if (!selected) {
    setCursorPosition(cursor);
  } else if (cursor == start) {
    setSelection(start + length, -length);
  } else {
    setSelection(start, length);
  }
}

void TBootTextEdit::ShowRefusal() {
  const std::optional<char32_t> refused = validator_->LastRefused();
  if (!refused) return;
  QWidget* shownIn = window();
  // One hint for all the window's edits.
  hint_ =
      shownIn->findChild<QLabel*>("RefusalHint", Qt::FindDirectChildrenOnly);
  if (hint_ == nullptr) hint_ = new TRefusalHint(shownIn);
  if (hintTimer_ == nullptr) {
    hintTimer_ = new QTimer(this);
    hintTimer_->setObjectName("RefusalHintTimer");
    hintTimer_->setSingleShot(true);
    connect(hintTimer_, &QTimer::timeout, this, &TBootTextEdit::HideRefusal);
  }
  // Hidden first, so that a refusal while the hint is up is shown, and
  // spoken, anew.
  hint_->hide();
  hint_->setText(RefusalText(*refused));
  hint_->adjustSize();
  // Where Qt would put a tooltip for the edit's lower left corner, kept
  // inside the window.
  const QPoint at = mapTo(shownIn, QPoint(0, height())) + QPoint(2, 16);
  hint_->move(qMax(0, qMin(at.x(), shownIn->width() - hint_->width())),
              qMax(0, qMin(at.y(), shownIn->height() - hint_->height())));
  hint_->raise();
  hint_->show();
  hintTimer_->start(kHintMilliseconds);
}

void TBootTextEdit::HideRefusal() {
  if (hint_ != nullptr) hint_->hide();
  if (hintTimer_ != nullptr) hintTimer_->stop();
}

}  // namespace quillon
