#pragma once

#include <functional>
#include <optional>

#include <QString>

class QDialog;

namespace corvale {

// The open-file dialog's settings; it keeps the last file name chosen.
struct OpenFileRequest {
  QString FileName;
  QString Filter;          // e.g. "Bitmap files (*.bmp)", matched in any case
  bool MustExist = true;
};

// Every box and modal window the game shows goes through this interface,
// which the main window owns: the game uses real Qt dialogs, tests and the
// headless driver answer them from a script.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A plain modal message box: no icon, one OK button, centred on the
  // screen, titled with the executable's file name.
  virtual void ShowMessage(const QString& text) = 0;
  // A modal input box with OK and Cancel; the field holds `defaultText`,
  // selected, and takes at most 255 characters. Returns the typed text on
  // OK, `defaultText` on Cancel, Esc or close.
  virtual QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
  // Shows one of the game's dialog forms modally; returns once it is hidden.
  virtual void ShowModal(QDialog& form) = 0;
  // The standard error box: stop icon, OK, captioned with the application title.
  virtual void ErrorBox(const QString& text) = 0;
  // Runs the open-file dialog. On confirmation stores the chosen file's
  // full path in request.FileName and returns true.
  virtual bool OpenFile(OpenFileRequest& request) = 0;
  // A yes/no question whose default answer is No.
  virtual bool AskYesNo(const QString& text) = 0;
  // A question before something that cannot be undone: `question`, the
  // consequence beneath it (`detail`), a warning icon, a button that does
  // it (`yes`, the default, with the focus) and one that does not (`no`,
  // also Escape), and a check box below (`checkBox`, unchecked at first):
  // the answer, and whether the box was checked.
  struct Answer {
    bool yes = false;
    bool checked = false;
  };
  virtual Answer AskWithCheckBox(const QString& question, const QString& detail, const QString& yes, const QString& no,
                                 const QString& checkBox) = 0;
  // The high-score name box: an input box as InputBox shows it, but whose
  // Cancel is told apart: the typed text on OK, nothing on Cancel, Esc or
  // close.
  virtual std::optional<QString> AskName(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
  // An input box whose Cancel is told apart: the typed text on OK, nothing
  // on Cancel, Esc or close.
  virtual std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
  // A small window that says why the close waits (`text`), with a button
  // to quit at once; it goes by itself once `finished` says so (asked
  // every few milliseconds). True when it finished, false when the player
  // chose to quit.
  virtual bool ShowWaiting(const QString& text, const std::function<bool()>& finished) = 0;
};

}  // namespace corvale
