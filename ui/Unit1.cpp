#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>

#include <filesystem>
#include <system_error>

#include "config/boot_ini.h"
#include "config/file_system.h"
#include "config/io_failure.h"
#include "ui/accessibility.h"
#include "ui/accessible_labels.h"
#include "ui/boot_text_edit.h"
#include "ui/card_work.h"
#include "ui/error_display.h"
#include "ui/file_drop.h"
#include "ui/keyboard_return.h"
#include "ui/native_path.h"
#include "ui/radio_group.h"
#include "ui/scroll_bar.h"
#include "ui/shape.h"
#include "ui/window_placement.h"
#include "ui/windows_1252.h"

namespace quillon {

namespace {

constexpr int kChannelMax = 31;

// The window's font family: "MS Sans Serif" where the machine has it, else
// the first it has of its metric twins and the common sans-serif faces.
// Chosen by name, not through font substitutes, which make Qt load every
// family on the first paint. The application's font takes the same family
// in its own size, so that the message boxes, the refusal hint and the
// menus match the window: under Wine the system's "MS Shell Dlg" comes
// out as a serif face.
//
// The names are looked up in the list of installed families, read once:
// asking the font database name by name first runs each through the
// platform's substitution rules (fontconfig's, a millisecond for the four
// names at start on Linux).
QString UseFormFontFamily() {
  static const QString family = [] {
    QStringList installed = QFontDatabase::families();
    for (QString& name : installed) {
      // A family that several foundries make is listed once per foundry,
      // as "Family [Foundry]".
      const qsizetype foundry = name.indexOf(QLatin1String(" ["));
      if (foundry > 0) name.truncate(foundry);
    }
    QString chosen = "MS Sans Serif";
    for (const char* candidate : {"MS Sans Serif", "Microsoft Sans Serif",
                                  "Arial", "Liberation Sans", "DejaVu Sans"}) {
      if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
        chosen = candidate;
        break;
      }
    }
    QFont application = QApplication::font();
    application.setFamily(chosen);
    QApplication::setFont(application);
    return chosen;
  }();
  return family;
}

QLabel* MakeLabel(const QString& name, const QString& text, QPoint topLeft,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(topLeft);
  // Sized to its text in the font this machine has, not to fixed numbers.
  label->adjustSize();
  return label;
}

TShape* MakeShape(const QString& name, const QString& accessibleName,
                  QColor color, QRect geometry, QWidget* parent) {
  auto* shape = new TShape(color, parent);
  shape->setObjectName(name);
  shape->setAccessibleName(accessibleName);
  shape->setGeometry(geometry);
  return shape;
}

QLineEdit* MakeEdit(const QString& name, const QString& accessibleName,
                    const std::string& text, QRect geometry, QWidget* parent) {
  auto* edit = new TBootTextEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(accessibleName);
  edit->setGeometry(geometry);
  edit->setAutoFillBackground(true);
  edit->setText(FromWindows1252(text));
  return edit;
}

// Named for screen readers by the labels beside it (TieToLabel).
QScrollBar* MakeScrollBar(const QString& name, int value, QPoint topLeft,
                          QStyle* style, QWidget* parent) {
  auto* bar = new TScrollBar(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setStyle(style);
  bar->setGeometry(QRect(topLeft, QSize(121, 17)));
  bar->setRange(0, kChannelMax);
  bar->setSingleStep(1);
  // In Qt the page step is both the trough step and the thumb's share.
  bar->setPageStep(1);
  bar->setValue(value);
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

QColor SwatchColor(const QScrollBar* red, const QScrollBar* green,
                   const QScrollBar* blue) {
  const TScreenColor color =
      PreviewColor(TBootColor{red->value(), green->value(), blue->value()});
  return QColor(color.red, color.green, color.blue);
}

// The longest name or path the window opens. An edit lays out its whole
// text on every change, and a name of megabytes keeps the window from
// answering for seconds; a real one is a few dozen bytes. A file larger
// than eight such lines could be is refused before it is read.
constexpr int kLongestText = 32767;
constexpr std::size_t kLargestShownBootIni = std::size_t{512} << 10;
static_assert(kLargestShownBootIni >=
              20 + 2 * kCustomEntries * std::size_t{kLongestText} + 4);

// False when the folder that `file` would go in is gone (a card taken out,
// a reader given another drive letter); may wait on the card.
bool FolderIsThere(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::absolute(file, error).parent_path();
  return !error && std::filesystem::is_directory(folder, error);
}

// The first byte of `bytes` that an edit would refuse.
QString FirstUnshowableByte(const std::string& bytes) {
  for (const char byte : bytes) {
    if (!FromBootText(std::string_view(&byte, 1))) {
      return QString::asprintf("0x%02X", static_cast<unsigned char>(byte));
    }
  }
  return QObject::tr("a byte");
}

}  // namespace

TUnopenableBootIni::TUnopenableBootIni(const QString& message)
    : std::runtime_error(message.toStdString()) {}

TUnwritableEdit::TUnwritableEdit(const QString& message)
    : std::runtime_error(message.toStdString()) {}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  const QString fontFamily = UseFormFontFamily();
  InstallAccessibility();
  setObjectName("Form1");
  SetAccessibleRole(this, QAccessible::Window);
  setWindowTitle("Quillon conf");
  // A normal top-level window, so that it has its task bar button and its
  // place in Alt+Tab (a tool window has neither); of the title bar's
  // buttons only close and minimize, since the size is fixed. On Windows
  // a fixed size also wants the thin frame, which offers no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(580, 446);
  PlaceWindow(this, QPoint(194, 115));
  QFont font(fontFamily);
  font.setPointSize(8);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);

  fileSystem_ = &RealFileSystem();
  SetFileNamePrompt(nullptr);

  // Creation order is stacking order: the labels and swatches lie beneath
  // every windowed control, which then stack bottom to top.
  CreateLabelsAndSwatches();
  CreateRadioGroups();
  CreateEdits();
  CreateButton();
  CreateColorBars();
  StaticText1 = new QLabel("Boot selector", this);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setAutoFillBackground(true);
  StaticText1->setGeometry(40, 32, 66, 17);
  if (StaticText1->sizeHint().width() > StaticText1->width()) {
    StaticText1->resize(StaticText1->sizeHint().width(), 17);
  }
  TieToLabel(RadioGroup1->Button(0), StaticText1);

  BusyLine = new QLabel(this);
  BusyLine->setObjectName("BusyLine");
  SetAccessibleRole(BusyLine, QAccessible::Notification);
  BusyLine->setAlignment(Qt::AlignCenter);
  BusyLine->setGeometry(344, 272, 228, 17);
  BusyLine->hide();

  SetTabOrder();

  ActionOpen = new QAction(tr("Open boot.ini"), this);
  ActionOpen->setObjectName("ActionOpen");
  ActionOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addAction(ActionOpen);
  setAcceptDrops(true);
  // An edit takes drops of its own; a file is the window's.
  for (QLineEdit* edit : edits_) edit->installEventFilter(this);

  ConnectHandlers();
}

void TForm1::CreateLabelsAndSwatches() {
  Label1 = MakeLabel("Label1", "Text color :", {352, 32}, this);
  Label3 = MakeLabel("Label3", "Red", {480, 56}, this);
  Label4 = MakeLabel("Label4", "Green", {480, 80}, this);
  Label5 = MakeLabel("Label5", "Blue", {480, 104}, this);
  Label2 = MakeLabel("Label2", "Background color :", {352, 128}, this);
  Label6 = MakeLabel("Label6", "Red", {480, 144}, this);
  Label7 = MakeLabel("Label7", "Green", {480, 168}, this);
  Label8 = MakeLabel("Label8", "Blue", {480, 192}, this);
  const TScreenColor text = PreviewColor(DefaultBootConfig().textColor);
  Shape1 = MakeShape("Shape1", "Text color preview",
                     QColor(text.red, text.green, text.blue),
                     QRect(528, 72, 33, 33), this);
  // Pure white, not the 248 grey its bars stand for, until a bar moves.
  Shape2 = MakeShape("Shape2", "Background color preview",
                     QColor(255, 255, 255), QRect(528, 152, 33, 33), this);
}

void TForm1::CreateRadioGroups() {
  static const char* const kFixedEntries[] = {
      "European firmware", "Drannet 0.31", "Kelpie 0.99", "SMC Recovery"};
  const TBootConfig defaults = DefaultBootConfig();

  QStringList bootItems;
  for (int i = 0; i <= 8; ++i) bootItems << QString();
  RadioGroup1 = new TRadioGroup("RadioGroup1", "Boot default", bootItems,
                                defaults.bootDefault, QRect(8, 8, 329, 385),
                                this);

  QStringList selectionItems{"", "", "", ""};
  for (const char* entry : kFixedEntries) selectionItems << entry;
  RadioGroup2 = new TRadioGroup("RadioGroup2", "Selection default",
                                selectionItems, defaults.selectionDefault,
                                QRect(40, 48, 297, 345), this);
  // Entries 1..4 are named after their edits, in CreateEdits.
  for (int entry = 5; entry <= 8; ++entry) {
    NameEntryButton(RadioGroup1->Button(entry), entry,
                    kFixedEntries[entry - 5]);
    NameEntryButton(RadioGroup2->Button(entry - 1), entry,
                    kFixedEntries[entry - 5]);
  }
}

void TForm1::CreateEdits() {
  const TBootConfig defaults = DefaultBootConfig();
  for (int i = 0; i < 2 * kCustomEntries; ++i) {
    const int entry = i % kCustomEntries;
    const bool isPath = i >= kCustomEntries;
    edits_[i] = MakeEdit(
        QString("Edit%1").arg(i + 1),
        QString(isPath ? "Path of entry %1" : "Name of entry %1")
            .arg(entry + 1),
        isPath ? defaults.paths[entry] : defaults.names[entry],
        QRect(isPath ? 200 : 72, 72 + 40 * entry, 121, 21), this);
  }
  for (int entry = 1; entry <= kCustomEntries; ++entry) {
    NameEntryButton(RadioGroup1->Button(entry), entry, edits_[entry - 1]);
    NameEntryButton(RadioGroup2->Button(entry - 1), entry, edits_[entry - 1]);
  }
  Edit1 = edits_[0];
  Edit2 = edits_[1];
  Edit3 = edits_[2];
  Edit4 = edits_[3];
  Edit5 = edits_[4];
  Edit6 = edits_[5];
  Edit7 = edits_[6];
  Edit8 = edits_[7];
}

void TForm1::CreateButton() {
  Button1 = new QPushButton("Make boot.ini", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(400, 240, 129, 25);
  // Enter on the focused button runs it, as Space does.
  Button1->setAutoDefault(true);
}

void TForm1::CreateColorBars() {
  // Owned by the form, shared by the six bars.
  QStyle* style = new TStepScrollStyle;
  style->setParent(this);
  const TBootConfig defaults = DefaultBootConfig();
  const TBootColor text = defaults.textColor;
  const TBootColor back = defaults.backgroundColor;
  ScrollBar1 = MakeScrollBar("ScrollBar1", text.red, {352, 48}, style, this);
  ScrollBar2 = MakeScrollBar("ScrollBar2", text.green, {352, 72}, style, this);
  ScrollBar3 = MakeScrollBar("ScrollBar3", text.blue, {352, 96}, style, this);
  ScrollBar4 = MakeScrollBar("ScrollBar4", back.red, {352, 144}, style, this);
  ScrollBar5 = MakeScrollBar("ScrollBar5", back.green, {352, 168}, style, this);
  ScrollBar6 = MakeScrollBar("ScrollBar6", back.blue, {352, 192}, style, this);
  // Screen readers hear the labels beside each bar as its name.
  struct TBarLabels {
    QScrollBar* bar;
    QLabel* section;
    QLabel* channel;
    TShape* swatch;
  };
  const TBarLabels bars[] = {
      {ScrollBar1, Label1, Label3, Shape1},
      {ScrollBar2, Label1, Label4, Shape1},
      {ScrollBar3, Label1, Label5, Shape1},
      {ScrollBar4, Label2, Label6, Shape2},
      {ScrollBar5, Label2, Label7, Shape2},
      {ScrollBar6, Label2, Label8, Shape2},
  };
  for (const TBarLabels& labels : bars) {
    TieToLabel(labels.bar, labels.channel, labels.section);
    DescribeColorBar(labels.bar, labels.swatch);
  }
}

void TForm1::SetTabOrder() {
  // Qt gives Tab only to the checked button of a group, so listing every
  // button makes each group one stop.
  QList<QWidget*> order;
  for (QLineEdit* edit : edits_) order << edit;
  for (TRadioGroup* group : {RadioGroup1, RadioGroup2}) {
    for (int i = 0; i < group->Count(); ++i) order << group->Button(i);
  }
  order << Button1 << ScrollBar1 << ScrollBar2 << ScrollBar3 << ScrollBar4
        << ScrollBar5 << ScrollBar6;
  for (qsizetype i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
  Edit1->setFocus();
}

void TForm1::ConnectHandlers() {
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar1Change);
  connect(ScrollBar2, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar2Change);
  connect(ScrollBar3, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar3Change);
  connect(ScrollBar4, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar4Change);
  connect(ScrollBar5, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar5Change);
  connect(ScrollBar6, &QScrollBar::valueChanged, this,
          &TForm1::ScrollBar6Change);
  // Button1 as the context, not the form: screen readers read a button's
  // receivers as what it controls, and it does not control the window.
  connect(Button1, &QPushButton::clicked, Button1,
          [this] { RunCommand([this] { Button1Click(); }); });
  connect(ActionOpen, &QAction::triggered, this,
          [this] { RunCommand([this] { ActionOpenExecute(); }); });
}

void TForm1::RunCommand(const std::function<void()>& command) {
  // One command at a time: a screen reader's "press" reaches a button
  // without any input event the busy window could refuse.
  if (IsCardWorkRunning(this)) return;
  // A close asked for during the command is done once it has ended, and
  // after its error box.
  const auto closeIfWanted = qScopeGuard([this] {
    if (closeWanted_) close();
  });
  // An exception must not unwind Qt's event loop: whatever a command
  // throws is shown here, and the window carries on.
  QString text;
  QLocale::Language language = QLocale::English;
  try {
    command();
    return;
  } catch (const TIoFailure& failure) {
    text = QString::fromStdString(failure.text());
    language = QLocale::French;
  } catch (const std::exception& failure) {
    text = QString::fromUtf8(failure.what());
  } catch (...) {
    text = tr("The command failed for an unknown reason");
  }
  ShowError(text, this, language);
}

void TForm1::ScrollBar1Change() { UpdateTextSwatch(); }
void TForm1::ScrollBar2Change() { UpdateTextSwatch(); }
void TForm1::ScrollBar3Change() { UpdateTextSwatch(); }
void TForm1::ScrollBar4Change() { UpdateBackgroundSwatch(); }
void TForm1::ScrollBar5Change() { UpdateBackgroundSwatch(); }
void TForm1::ScrollBar6Change() { UpdateBackgroundSwatch(); }

void TForm1::UpdateTextSwatch() {
  Shape1->SetBrushColor(SwatchColor(ScrollBar1, ScrollBar2, ScrollBar3));
}

void TForm1::UpdateBackgroundSwatch() {
  Shape2->SetBrushColor(SwatchColor(ScrollBar4, ScrollBar5, ScrollBar6));
}

TBootConfig TForm1::CollectBootConfig() const {
  TBootConfig config;
  config.bootDefault = RadioGroup1->ItemIndex();
  config.selectionDefault = RadioGroup2->ItemIndex();
  for (int i = 0; i < 2 * kCustomEntries; ++i) {
    const std::optional<std::string> bytes = ToBootText(edits_[i]->text());
    // The edits refuse such text as it is typed; this holds for text put
    // there any other way.
    if (!bytes) {
      throw TUnwritableEdit(
          tr("%1 holds a character that boot.ini cannot carry")
              .arg(edits_[i]->accessibleName()));
    }
    (i < kCustomEntries ? config.names[i] : config.paths[i - kCustomEntries]) =
        *bytes;
  }
  config.textColor = {ScrollBar1->value(), ScrollBar2->value(),
                      ScrollBar3->value()};
  config.backgroundColor = {ScrollBar4->value(), ScrollBar5->value(),
                            ScrollBar6->value()};
  return config;
}

void TForm1::SetFileNamePrompt(TFileNamePrompt prompt) {
  if (prompt) {
    fileNamePrompt_ = std::move(prompt);
    return;
  }
  fileNamePrompt_ = [this](TFileNameQuestion question,
                           const QString& proposed) {
    return AskFileNameWithDialog(
        this, question, proposed,
        question == TFileNameQuestion::kSave ? &SaveDialog1 : &OpenDialog1);
  };
}

void TForm1::SetFileSystem(TFileSystem* fs) { fileSystem_ = fs; }

std::filesystem::path TForm1::KnownPath(const QString& fileName) const {
  return fileName == fileName_ ? filePath_ : std::filesystem::path();
}

QString TForm1::AskFileName(TFileNameQuestion question) {
  // Where the last file's folder is gone, nothing is proposed: the dialog
  // would fall back to a folder of its own choosing with the name filled
  // in, and Enter would write there.
  QString proposed = fileName_;
  if (!proposed.isEmpty()) {
    bool there = false;
    const std::filesystem::path known = filePath_;
    RunCardWork(this, BusyLine, tr("Looking for the card…"), [&] {
      there = FolderIsThere(known.empty() ? NativePath(proposed) : known);
    });
    if (!there) proposed.clear();
  }
  return fileNamePrompt_(question, proposed);
}

void TForm1::Button1Click() {
  const QString fileName = AskFileName(TFileNameQuestion::kSave);
  if (fileName.isEmpty()) return;
  const std::filesystem::path known = KnownPath(fileName);
  fileName_ = fileName;
  filePath_ = known;

  // Read from the controls before the work starts: what is written is what
  // the window showed when the user confirmed.
  const TBootConfig config = CollectBootConfig();
  TFileSystem& fs = *fileSystem_;
  std::filesystem::path path;
  RunCardWork(this, BusyLine, tr("Writing boot.ini…"), [&] {
    path = known.empty() ? NativePath(fileName) : known;
    WriteBootIni(path, config, fs);
  });
  filePath_ = path;
  // Closing was asked for meanwhile: the user is leaving, and the write is
  // done.
  if (closeWanted_) return;

  QMessageBox done(QMessageBox::NoIcon, "!", "Done.", QMessageBox::Ok, this);
  done.setObjectName("DoneBox");
  MarkAsSuccess(&done);
  done.exec();
  ReturnKeyboardTo(this);
}

void TForm1::ActionOpenExecute() {
  const QString fileName = AskFileName(TFileNameQuestion::kOpen);
  if (fileName.isEmpty()) return;
  OpenBootIni(fileName);
}

void TForm1::OpenBootIni(const QString& fileName,
                         const std::filesystem::path& native) {
  const QString shown = QDir::toNativeSeparators(fileName);
  const std::filesystem::path known =
      native.empty() ? KnownPath(fileName) : native;
  TBootConfig config;
  std::filesystem::path path;
  TFileSystem& fs = *fileSystem_;
  try {
    RunCardWork(this, BusyLine, tr("Reading boot.ini…"), [&] {
      path = known.empty() ? NativePath(fileName) : known;
      config = ReadBootIni(path, fs, kLargestShownBootIni);
    });
  } catch (const TMalformedBootIni& malformed) {
    throw TUnopenableBootIni(
        tr("%1 is not a boot.ini: %2")
            .arg(shown, QString::fromUtf8(malformed.what())));
  }
  try {
    ShowBootConfig(config);
  } catch (const TUnopenableBootIni& refused) {
    throw TUnopenableBootIni(
        tr("%1 cannot be opened: %2")
            .arg(shown, QString::fromUtf8(refused.what())));
  }
  fileName_ = fileName;
  filePath_ = path;
}

void TForm1::ShowBootConfig(const TBootConfig& config) {
  ValidateBootConfig(config);
  // Every text is checked before any control changes.
  std::array<QString, 2 * kCustomEntries> texts;
  for (int i = 0; i < 2 * kCustomEntries; ++i) {
    const std::string& bytes =
        i < kCustomEntries ? config.names[i] : config.paths[i - kCustomEntries];
    if (bytes.size() > std::size_t{kLongestText}) {
      throw TUnopenableBootIni(
          tr("line %1 is %2 characters long, and an edit holds at most %3")
              .arg(i + 2)
              .arg(bytes.size())
              .arg(kLongestText));
    }
    const std::optional<QString> text = FromBootText(bytes);
    if (!text) {
      // Names are lines 2..5 of the file, paths 6..9.
      throw TUnopenableBootIni(
          tr("line %1 holds the byte %2, which no name or path may hold")
              .arg(i + 2)
              .arg(FirstUnshowableByte(bytes)));
    }
    texts[i] = *text;
  }
  RadioGroup1->SetItemIndex(config.bootDefault);
  RadioGroup2->SetItemIndex(config.selectionDefault);
  for (int i = 0; i < 2 * kCustomEntries; ++i) edits_[i]->setText(texts[i]);
  ScrollBar1->setValue(config.textColor.red);
  ScrollBar2->setValue(config.textColor.green);
  ScrollBar3->setValue(config.textColor.blue);
  ScrollBar4->setValue(config.backgroundColor.red);
  ScrollBar5->setValue(config.backgroundColor.green);
  ScrollBar6->setValue(config.backgroundColor.blue);
  // A bar that keeps its value repaints nothing, and Shape2 must leave its
  // white start all the same.
  UpdateTextSwatch();
  UpdateBackgroundSwatch();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::DragEnter || type == QEvent::DragMove ||
       type == QEvent::Drop) &&
      !DraggedFile(static_cast<QDropEvent*>(event)->mimeData())
           .fileName.isEmpty()) {
    if (type == QEvent::Drop) {
      dropEvent(static_cast<QDropEvent*>(event));
    } else {
      AcceptFileDrag(static_cast<QDropEvent*>(event));
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void TForm1::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void TForm1::dropEvent(QDropEvent* event) {
  if (!AcceptFileDrag(event)) return;
  // Read once the drop has returned: a box shown inside it would hold the
  // program the file came from in its drag.
  const TDraggedFile file = DraggedFile(event->mimeData());
  QMetaObject::invokeMethod(
      this,
      [this, file] {
        RunCommand([&] { OpenBootIni(file.fileName, file.native); });
      },
      Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (IsCardWorkRunning(this)) {
    closeWanted_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace quillon
