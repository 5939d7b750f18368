#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <QPoint>

#include "platform/dialogs.h"

namespace corvale {

// Dialogs answered from a script, for the tests and the headless driver.
// Every box is written to the log as one line, in the form
//   message "You scored 0."
//   input "Congrats!" "You got a high score.  Please enter your name." "joe" -> "ann"
//   dialog "High Scores"
//   error "Read beyond end of file."
class ScriptedDialogs final : public Dialogs {
 public:
  // Receives every line; by default the lines are kept in Lines.
  std::function<void(const std::string&)> Log;
  // Plays the part of the player in a dialog form once it is shown; the
  // form is hidden again afterwards. Without it the form is only shown.
  std::function<void(QDialog&)> OnShowModal;

  // The next name box is answered OK with this text, or cancelled.
  void QueueInput(std::optional<QString> answer) { inputs_.push_back(std::move(answer)); }
  void QueueYesNo(bool yes) { yesNo_.push_back(yes); }
  // The next question with a check box is answered so, the box checked or not.
  void QueueYesNoChecked(bool yes, bool checked) { checked_.push_back({yes, checked}); }
  // The next open-file dialog confirms this file, or is cancelled.
  void QueueOpenFile(std::optional<QString> file) { files_.push_back(std::move(file)); }

  void ShowMessage(const QString& text) override;
  QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
  void ShowModal(QDialog& form) override;
  void ErrorBox(const QString& text) override;
  bool OpenFile(OpenFileRequest& request) override;
  bool AskYesNo(const QString& text) override;
  // Logged as `question "..." [Check box] -> yes` (", checked" when it was);
  // unanswered, the default: yes, unchecked.
  // (the question and the detail as one text).
  Answer AskWithCheckBox(const QString& question, const QString& detail, const QString& yes, const QString& no,
                         const QString& checkBox) override;
  // Answered from the same queue as InputBox: an empty queue takes the
  // default, as InputBox does; logged with "-> cancel" for a cancel.
  std::optional<QString> AskName(const QString& caption, const QString& prompt, const QString& defaultText) override;
  // Answered from the same queue as InputBox; logged with "-> cancel" for
  // a cancel (and an empty queue).
  std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText) override;
  // Logged as `waiting "..."`; waits until it finishes, unless the player's
  // answer was queued as quit (QueueQuitWaiting), logged with "-> quit".
  bool ShowWaiting(const QString& text, const std::function<bool()>& finished) override;
  void QueueQuitWaiting() { quitWaiting_ = true; }

  std::deque<std::string> Lines;

 private:
  void Write(const std::string& line);

  std::deque<std::optional<QString>> inputs_;
  std::deque<bool> yesNo_;
  std::deque<Answer> checked_;
  std::deque<std::optional<QString>> files_;
  bool quitWaiting_ = false;
};

// A text in double quotes: " and \ escaped with a backslash, characters
// below 32 as \xHH, everything else as UTF-8.
std::string Quoted(const QString& text);

}  // namespace corvale
