// The main window, Form1: the only store of the boot configuration while
// the program runs. Each control is a public member named as in the rest
// of the tool (Edit1..Edit8, ScrollBar1..ScrollBar6, ...) and carries the
// same objectName. It starts with DefaultBootConfig() in its controls.
//
// Handlers: ScrollBar1Change..ScrollBar3Change repaint Shape1 and
// ScrollBar4Change..ScrollBar6Change repaint Shape2, each from all three
// bars of its color; Button1Click is the "Make boot.ini" command. It may
// throw TIoFailure; the click hookup catches it and shows it with
// ShowError, so the window carries on.

#ifndef QUILLON_UI_UNIT1_H_
#define QUILLON_UI_UNIT1_H_

#include <QString>
#include <QWidget>

#include <optional>

#include "config/boot_config.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace quillon {

class TRadioGroup;
class TShape;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  TRadioGroup* RadioGroup1;
  QLabel* StaticText1;
  TRadioGroup* RadioGroup2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLabel* Label1;
  QScrollBar* ScrollBar1;
  QLabel* Label3;
  QScrollBar* ScrollBar2;
  QLabel* Label4;
  QScrollBar* ScrollBar3;
  QLabel* Label5;
  TShape* Shape1;
  QLabel* Label2;
  QScrollBar* ScrollBar4;
  QLabel* Label6;
  QScrollBar* ScrollBar5;
  QLabel* Label7;
  QScrollBar* ScrollBar6;
  QLabel* Label8;
  TShape* Shape2;
  QPushButton* Button1;
  // Made by the first command: a QFileDialog takes longer to build than
  // the rest of the window together.
  QFileDialog* SaveDialog1 = nullptr;

  void ScrollBar1Change();
  void ScrollBar2Change();
  void ScrollBar3Change();
  void ScrollBar4Change();
  void ScrollBar5Change();
  void ScrollBar6Change();
  void Button1Click();

  // The configuration the controls show, or nothing (after telling the
  // user) when an edit holds text that boot.ini cannot carry.
  std::optional<TBootConfig> CollectBootConfig();

 private:
  void CreateSaveDialog();
  void UpdateTextSwatch();
  void UpdateBackgroundSwatch();

  // The name last confirmed in SaveDialog1; the next command opens on it.
  QString fileName_;
};

}  // namespace quillon

#endif  // QUILLON_UI_UNIT1_H_
