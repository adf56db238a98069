#include "ui/accessibility.h"

#include <QAccessibleWidget>
#include <QColor>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <vector>

#include "ui/radio_group.h"

namespace quillon {

namespace {

// What the helpers leave on a widget for its interface to read: object
// names of widgets in the same window, so that nothing dangles.
constexpr char kLabelsProperty[] = "quillonAccessibleLabels";
constexpr char kControlsProperty[] = "quillonAccessibleControls";
constexpr char kRoleProperty[] = "quillonAccessibleRole";

QList<QWidget*> WidgetsNamed(const QWidget* widget, const char* property) {
  QList<QWidget*> found;
  const QStringList names = widget->property(property).toStringList();
  for (const QString& name : names) {
    if (QWidget* other = widget->window()->findChild<QWidget*>(name)) {
      found << other;
    }
  }
  return found;
}

QString WithoutTrailingColon(QString text) {
  text = text.trimmed();
  if (text.endsWith(u':')) text.chop(1);
  return text.trimmed();
}

// The starts of the pieces of `text` of one boundary type, ascending, the
// first at 0; none for an empty text.
std::vector<int> PieceStarts(const QString& text,
                             QAccessible::TextBoundaryType boundary) {
  const int length = int(text.size());
  std::vector<int> starts;
  if (length == 0) return starts;
  starts.push_back(0);
  QTextBoundaryFinder::BoundaryType type;
  switch (boundary) {
    case QAccessible::CharBoundary:
      type = QTextBoundaryFinder::Grapheme;
      break;
    case QAccessible::WordBoundary:
      type = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      type = QTextBoundaryFinder::Sentence;
      break;
    default:
      // A line edit has one line and one paragraph.
      return starts;
  }
  QTextBoundaryFinder finder(type, text);
  // Each step moves forward or ends at -1; the count bounds it regardless.
  for (int steps = 0; steps <= length; ++steps) {
    const int position = int(finder.toNextBoundary());
    if (position <= starts.back() || position >= length) break;
    const bool startsWord =
        finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
    if (type != QTextBoundaryFinder::Word || startsWord) {
      starts.push_back(position);
    }
  }
  return starts;
}

// The characters from `start` to `end` (-1: the end), clamped to `text`.
QString TextRange(const QString& text, int start, int end) {
  const int length = int(text.size());
  start = std::clamp(start, 0, length);
  end = end < 0 ? length : std::clamp(end, start, length);
  return text.mid(start, end - start);
}

// Text with one font, color and language throughout has one attribute
// run, from 0 to `length`, whatever the offset in it (-1: the end). False
// for an offset outside the text, where there is none.
bool WholeTextRun(int length, int offset, int* start, int* end) {
  if (offset == -1) offset = length;
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return false;
  }
  *start = 0;
  *end = length;
  return true;
}

// Every line edit in the program.
class TAccessibleEdit : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit TAccessibleEdit(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) {
      result = edit()->placeholderText();
    }
    return result;
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    replaceText(0, characterCount(), text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    return state;
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = *start + edit()->selectionLength();
  }
  int selectionCount() const override {
    return edit()->hasSelectedText() ? 1 : 0;
  }
  void addSelection(int start, int end) override {
    setSelection(0, start, end);
  }
  void removeSelection(int index) override {
    if (index == 0) edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    start = Clamp(start);
    end = Clamp(end);
    edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override {
    edit()->setCursorPosition(Clamp(position));
  }
  QString text(int start, int end) const override {
    return TextRange(Shown(), start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                           int* start, int* end) const override {
    return TextPiece(Shown(), boundary, TTextPiece::kBefore, offset, start,
                     end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                          int* start, int* end) const override {
    return TextPiece(Shown(), boundary, TTextPiece::kAfter, offset, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                       int* start, int* end) const override {
    return TextPiece(Shown(), boundary, TTextPiece::kAt, offset, start, end);
  }
  int characterCount() const override { return int(Shown().size()); }

  QRect characterRect(int offset) const override {
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size()) return QRect();
    // Measured from the cursor, which knows where the text is scrolled to.
    const QFontMetrics metrics = edit()->fontMetrics();
    const int cursor = std::min<int>(edit()->cursorPosition(), shown.size());
    const QRect cursorRect = CursorRect();
    const int x = cursorRect.center().x() +
                  metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(cursor));
    const QRect local(x, cursorRect.top(),
                      metrics.horizontalAdvance(shown.mid(offset, 1)),
                      cursorRect.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
  }

  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = edit()->mapFromGlobal(point);
    if (!edit()->rect().contains(local)) return -1;
    const int position = edit()->cursorPositionAt(local);
    // The nearest cursor position may be the end of the character hit.
    if (position > 0 && !characterRect(position).contains(point)) {
      return position - 1;
    }
    return position;
  }

  void scrollToSubstring(int start, int end) override {
    edit()->setCursorPosition(Clamp(end));
    edit()->setCursorPosition(Clamp(start));
  }

  QString attributes(int offset, int* start, int* end) const override {
    if (!WholeTextRun(characterCount(), offset, start, end)) return QString();
    return TextAttributes(edit());
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override {
    replaceText(offset, offset, text);
  }
  void replaceText(int start, int end, const QString& text) override {
    if (edit()->isReadOnly()) return;
    QString changed = edit()->text();
    start = std::clamp(start, 0, int(changed.size()));
    end = std::clamp(end, start, int(changed.size()));
    changed.replace(start, end - start, text);
    int cursor = start + int(text.size());
    // What the user could not type, an assistive technology cannot put in.
    if (const QValidator* validator = edit()->validator()) {
      if (validator->validate(changed, cursor) == QValidator::Invalid) return;
    }
    edit()->setText(changed);
    edit()->setCursorPosition(std::clamp(cursor, 0, int(changed.size())));
  }

  static QString TextAttributes(const QWidget* widget) {
    const QFontInfo font(widget->font());
    const QPalette& palette = widget->palette();
    auto rgb = [](const QColor& c) {
      return QString("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    QStringList attributes{
        "font-family:" + WithoutSeparators(font.family()),
        QString("font-size:%1pt").arg(font.pointSizeF()),
        QString("font-style:") + (font.italic() ? "italic" : "normal"),
        QString("font-weight:") + (font.bold() ? "bold" : "normal"),
        "color:" + rgb(palette.color(QPalette::Text)),
        "background-color:" + rgb(palette.color(QPalette::Base)),
        "language:" + widget->locale().bcp47Name(),
    };
    return attributes.join(u';') + u';';
  }

 private:
  // Attribute values may hold neither of the separators of their list.
  static QString WithoutSeparators(QString value) {
    return value.remove(u':').remove(u';');
  }

  QString Shown() const {
    switch (edit()->echoMode()) {
      case QLineEdit::Normal:
        return edit()->text();
      case QLineEdit::NoEcho:
        return QString();
      default:
        return edit()->displayText();
    }
  }

  int Clamp(int offset) const {
    return std::clamp(offset, 0, characterCount());
  }

  QRect CursorRect() const {
    // cursorRect() is protected; a member pointer reaches it without a cast.
    struct TAccess : QLineEdit {
      static QRect Of(const QLineEdit* edit) {
        return (edit->*(&TAccess::cursorRect))();
      }
    };
    return TAccess::Of(edit());
  }
};

// Relations set by the helpers, and none guessed from signals or parents.
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> StoredRelations(
    const QWidget* widget, QAccessible::Relation match) {
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations;
  auto add = [&](const char* property, QAccessible::Relation relation) {
    if (!(match & relation)) return;
    for (QWidget* other : WidgetsNamed(widget, property)) {
      if (QAccessibleInterface* iface =
              QAccessible::queryAccessibleInterface(other)) {
        relations.append({iface, relation});
      }
    }
  };
  add(kLabelsProperty, QAccessible::Label);
  add(kControlsProperty, QAccessible::Controlled);
  return relations;
}

class TAccessibleRadioButton : public QAccessibleWidget {
 public:
  explicit TAccessibleRadioButton(QRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }

  // The position in the group is the description: screen readers do not
  // count it themselves unless told to.
  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) result = button()->text();
    if (t == QAccessible::Description && result.isEmpty()) {
      if (auto* group = qobject_cast<TRadioGroup*>(button()->parentWidget())) {
        for (int i = 0; i < group->Count(); ++i) {
          if (group->Button(i) == button()) {
            result = QObject::tr("%1 of %2").arg(i + 1).arg(group->Count());
          }
        }
      }
    }
    return result;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    return state;
  }

  // A label tied to the button says so from its side alone (label-for).
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }

  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) names << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) {
      if (button()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

class TAccessibleRadioGroup : public QAccessibleWidget {
 public:
  explicit TAccessibleRadioGroup(TRadioGroup* group)
      : QAccessibleWidget(group, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && result.isEmpty()) {
      result = static_cast<TRadioGroup*>(widget())->title();
    }
    return result;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return StoredRelations(widget(), match);
  }
};

// Any scroll bar; a color bar is a slider. Qt's own points a controller
// relation at whatever its signal is connected to, the window here.
class TAccessibleScrollBar : public QAccessibleWidget,
                             public QAccessibleValueInterface {
 public:
  explicit TAccessibleScrollBar(QScrollBar* bar)
      : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  QAccessible::Role role() const override {
    return widget()->property(kControlsProperty).isValid()
               ? QAccessible::Slider
               : QAccessible::ScrollBar;
  }

  QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // A color bar is described by its swatch, so that moving it says the
  // color it makes.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(bar()->value());
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Description && result.isEmpty()) {
      for (QWidget* swatch : WidgetsNamed(widget(), kControlsProperty)) {
        result = swatch->accessibleDescription();
      }
    }
    return result;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return StoredRelations(widget(), match);
  }

  QVariant currentValue() const override { return bar()->value(); }
  void setCurrentValue(const QVariant& value) override {
    bar()->setValue(value.toInt());
  }
  QVariant maximumValue() const override { return bar()->maximum(); }
  QVariant minimumValue() const override { return bar()->minimum(); }
  QVariant minimumStepSize() const override { return bar()->singleStep(); }
};

// The box's role is read when asked, since the box makes itself known (its
// title) before the caller can mark it.
class TAccessibleMessageBox : public QAccessibleWidget {
 public:
  explicit TAccessibleMessageBox(QMessageBox* box)
      : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QAccessible::Role role() const override {
    const QVariant role = widget()->property(kRoleProperty);
    return role.isValid() ? QAccessible::Role(role.toInt())
                          : QAccessible::AlertMessage;
  }

  // A dialog's text is its description too: screen readers read a
  // dialog's labels only from three words up, and "Done." is one. An
  // alert's labels they read whole, so there it would be heard twice.
  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if (t == QAccessible::Value ||
        (t == QAccessible::Description && result.isEmpty() &&
         role() != QAccessible::AlertMessage)) {
      result = static_cast<QMessageBox*>(widget())->text();
    }
    return result;
  }
};

// A label of a message box: its text, in the box's language.
class TAccessibleMessageLabel : public QAccessibleWidget,
                                public QAccessibleTextInterface {
 public:
  explicit TAccessibleMessageLabel(QLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QLabel* label() const { return static_cast<QLabel*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    QString result = QAccessibleWidget::text(t);
    if ((t == QAccessible::Name && result.isEmpty()) ||
        t == QAccessible::Value) {
      result = label()->text();
    }
    return result;
  }

  void selection(int, int* start, int* end) const override {
    *start = *end = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    return TextRange(label()->text(), start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                           int* start, int* end) const override {
    return TextPiece(label()->text(), boundary, TTextPiece::kBefore, offset,
                     start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                          int* start, int* end) const override {
    return TextPiece(label()->text(), boundary, TTextPiece::kAfter, offset,
                     start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                       int* start, int* end) const override {
    return TextPiece(label()->text(), boundary, TTextPiece::kAt, offset, start,
                     end);
  }
  int characterCount() const override { return int(label()->text().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    if (!WholeTextRun(characterCount(), offset, start, end)) return QString();
    return "language:" + label()->locale().bcp47Name() + u';';
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    return new TAccessibleEdit(edit);
  }
  if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
    return new TAccessibleRadioGroup(group);
  }
  if (auto* button = qobject_cast<QRadioButton*>(widget);
      button != nullptr && qobject_cast<TRadioGroup*>(button->parentWidget())) {
    return new TAccessibleRadioButton(button);
  }
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
    return new TAccessibleScrollBar(bar);
  }
  if (auto* box = qobject_cast<QMessageBox*>(widget)) {
    return new TAccessibleMessageBox(box);
  }
  if (auto* label = qobject_cast<QLabel*>(widget);
      label != nullptr && qobject_cast<QMessageBox*>(label->window()) &&
      !label->text().isEmpty()) {
    return new TAccessibleMessageLabel(label);
  }
  const QVariant role = widget->property(kRoleProperty);
  if (role.isValid()) {
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
  }
  return nullptr;
}

void SetEntryButtonName(QWidget* button, int entry, const QString& name) {
  const QString shown = name.trimmed();
  button->setAccessibleName(
      shown.isEmpty() ? QObject::tr("Entry %1").arg(entry)
                      : QObject::tr("%1, entry %2").arg(shown).arg(entry));
}

// A plain word for a color, by hue, saturation and brightness.
QString ColorWord(const QColor& color) {
  const int hue = color.hsvHue();  // -1 for greys
  const int saturation = color.hsvSaturation();
  const int value = color.value();
  if (value < 40) return QObject::tr("black");
  if (hue < 0 || saturation < 40) {
    if (value >= 240) return QObject::tr("white");
    if (value >= 180) return QObject::tr("light grey");
    if (value >= 100) return QObject::tr("grey");
    return QObject::tr("dark grey");
  }
  QString word;
  if (hue < 15 || hue >= 335) {
    word = QObject::tr("red");
  } else if (hue < 45) {
    if (value < 150) return QObject::tr("brown");
    word = QObject::tr("orange");
  } else if (hue < 70) {
    word = QObject::tr("yellow");
  } else if (hue < 160) {
    word = QObject::tr("green");
  } else if (hue < 200) {
    word = QObject::tr("cyan");
  } else if (hue < 250) {
    word = QObject::tr("blue");
  } else if (hue < 290) {
    word = QObject::tr("purple");
  } else {
    word = QObject::tr("magenta");
  }
  if (value < 128) return QObject::tr("dark %1").arg(word);
  if (saturation < 128) return QObject::tr("light %1").arg(word);
  return word;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

void TieToLabel(QWidget* widget, QLabel* label, QLabel* section) {
  QString name = WithoutTrailingColon(label->text());
  if (section != nullptr) {
    name = WithoutTrailingColon(section->text()) + u' ' + name;
  }
  if (name != label->text()) label->setAccessibleName(name);
  widget->setAccessibleName(name);
  widget->setProperty(kLabelsProperty, QStringList{label->objectName()});
  // Qt's own label interface says label-for its buddy.
  label->setBuddy(widget);
}

void DescribeColorBar(QScrollBar* bar, QWidget* swatch) {
  bar->setProperty(kControlsProperty, QStringList{swatch->objectName()});
  // Queued: the swatch takes its new color from the same signal, and a
  // screen reader speaks the change of the focused bar's description.
  QObject::connect(
      bar, &QScrollBar::valueChanged, bar,
      [bar] {
        QAccessibleEvent event(bar, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
      },
      Qt::QueuedConnection);
}

void NameEntryButton(QWidget* button, int entry, const QString& name) {
  SetEntryButtonName(button, entry, name);
}

void NameEntryButton(QWidget* button, int entry, QLineEdit* nameEdit) {
  SetEntryButtonName(button, entry, nameEdit->text());
  // setAccessibleName tells assistive technologies of the change.
  QObject::connect(nameEdit, &QLineEdit::textChanged, button,
                   [button, entry](const QString& text) {
                     SetEntryButtonName(button, entry, text);
                   });
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(kRoleProperty, int(role));
}

void MarkAsSuccess(QMessageBox* box) {
  box->setAccessibleName(QObject::tr("Success"));
  SetAccessibleRole(box, QAccessible::Dialog);
}

void MarkAsError(QMessageBox* box, QLocale::Language language) {
  box->setLocale(QLocale(language));
  if (auto* icon = box->findChild<QLabel*>("qt_msgboxex_icon_label")) {
    icon->setAccessibleName(QObject::tr("Error"));
  }
}

QString ColorDescription(const QColor& color) {
  const int red = color.red() >> 3;
  const int green = color.green() >> 3;
  const int blue = color.blue() >> 3;
  return QObject::tr("%1: red %2, green %3, blue %4")
      .arg(ColorWord(color))
      .arg(red)
      .arg(green)
      .arg(blue);
}

QString TextPiece(const QString& text, QAccessible::TextBoundaryType boundary,
                  TTextPiece which, int offset, int* start, int* end) {
  const int length = int(text.size());
  if (offset == -1) offset = length;
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return QString();
  }
  const std::vector<int> starts = PieceStarts(text, boundary);
  const int count = int(starts.size());
  const bool whole = boundary != QAccessible::CharBoundary &&
                     boundary != QAccessible::WordBoundary &&
                     boundary != QAccessible::SentenceBoundary;
  // The piece holding `offset`; at the length, the empty one past the last,
  // except for a line, which the cursor at its end is still on.
  int index = count;
  if (offset < length || (whole && count > 0)) {
    index = int(std::upper_bound(starts.begin(), starts.end(), offset) -
                starts.begin()) -
            1;
  }
  if (which == TTextPiece::kBefore) --index;
  if (which == TTextPiece::kAfter) ++index;
  if (index < 0) {
    *start = *end = 0;
    return QString();
  }
  if (index >= count) {
    *start = *end = length;
    return QString();
  }
  *start = starts[index];
  *end = index + 1 < count ? starts[index + 1] : length;
  return text.mid(*start, *end - *start);
}

}  // namespace quillon
