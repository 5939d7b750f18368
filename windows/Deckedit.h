#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/dialogs.h"
#include "scores/highscores.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvale {

// The card-back dialog: a file name typed or picked with the open-file
// dialog. OK accepts an existing file whose name ends in the letters bmp
// (in any case) into BackFile and sets BackChosen; every other outcome
// closes the dialog without a word and changes nothing.
class TDeckForm : public QDialog {
  Q_OBJECT

 public:
  TDeckForm(ShortString& backFile, bool& backChosen, Dialogs& dialogs, QWidget* parent);

  void Button1Click();
  void OKBtnClick();
  void CancelBtnClick();

  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  OpenFileRequest ODlg;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool labelFitted_ = false;
  ShortString& backFile_;
  bool& backChosen_;
  Dialogs& dialogs_;
};

// The bytes a stored path holds: the name as the file system spells it.
constexpr std::size_t kMaxBackFileBytes = 255;

// The text of the name field as file-system bytes, or nothing when they
// pass the 255 bytes a stored path holds. A longer name is never cut: its
// first 255 bytes may name another file, which would then be loaded.
std::optional<std::string> BackFileText(const QString& text);

// The dialog's acceptance test: an existing ordinary file whose last three
// characters, upper-cased, are B, M, P (no dot required).
bool AcceptsBackFile(const std::string& path);

}  // namespace corvale
