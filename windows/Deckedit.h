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
// (in any case) and closes the dialog; a name it refuses is reported in a
// message box that says which test failed, and the dialog stays open with
// the name selected, to be corrected. The name field has the focus when
// the dialog opens, and Enter presses OK. The caller reads Accepted() once
// the dialog has closed.
class TDeckForm : public QDialog {
  Q_OBJECT

 public:
  TDeckForm(Dialogs& dialogs, QWidget* parent);

  void Button1Click();
  // True when the name was accepted (the dialog may close).
  bool OKBtnClick();
  void CancelBtnClick();
  // Built-in: the game's own back, chosen (Accepted() holds an empty name).
  void BuiltInBtnClick();

  // The name OK accepted during the last showing, or nothing.
  const std::optional<ShortString>& Accepted() const { return accepted_; }

  QPushButton* OKBtn = nullptr;      // checks the name, then closes
  QPushButton* CancelBtn = nullptr;  // closes, choosing nothing
  QFrame* Bevel1 = nullptr;          // the sunken frame around the name
  QLabel* Label1 = nullptr;          // "Full Filename:", Edit1's label
  QLineEdit* Edit1 = nullptr;        // the picture's path; kept between showings
  QPushButton* Button1 = nullptr;    // Browse: the open-file dialog into Edit1
  QPushButton* BuiltInBtn = nullptr;  // Built-in: the game's own back again, and closes
  OpenFileRequest ODlg;              // the open-file dialog's settings and last choice

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool labelFitted_ = false;
  std::optional<ShortString> accepted_;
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
// Why the test refuses `path`, in the words the player is shown (the
// existence first, then the name, as the test checks them); nothing when
// it accepts it.
std::optional<QString> BackFileRefusal(const std::string& path);

}  // namespace corvale
