/*
 * Answers dialog boxes from queues filled beforehand and logs each box as text, so a run needs no
 * player. A box takes the front entry of its queue or, when that is empty, a fixed fallback. The
 * three text boxes share one queue, so their answers must be queued in the order the boxes appear.
 * Boxes that return an answer log it on the same line.
 */
#include "platform/scripted_dialogs.h"

#include <cstdio>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace corvale {

// Works on UTF-8 bytes, not characters. The unsigned cast keeps bytes from 0x80 up out of the
// control range where char is signed. A newline becomes \x0A.
std::string Quoted(const QString& text) {
  std::string out = "\"";
  for (char c : text.toStdString()) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void ScriptedDialogs::Write(const std::string& line) {
  if (Log) {
    Log(line);
  } else {
    Lines.push_back(line);
  }
}

void ScriptedDialogs::ShowMessage(const QString& text) { Write("message " + Quoted(text)); }

QString ScriptedDialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
  QString result = defaultText;
  if (!inputs_.empty()) {
    // A queued cancel is used up but leaves the default text, since this box has no way to return
    // a cancel.
    if (inputs_.front()) result = inputs_.front()->left(255);  // the field's length limit
    inputs_.pop_front();
  }
  Write("input " + Quoted(caption) + " " + Quoted(prompt) + " " + Quoted(defaultText) + " -> " + Quoted(result));
  return result;
}

void ScriptedDialogs::ShowModal(QDialog& form) {
  // Logged before the form is shown, so that lines written from OnShowModal follow it.
  Write("dialog " + Quoted(form.windowTitle()));
  form.show();
  if (OnShowModal) OnShowModal(form);
  form.hide();
}

void ScriptedDialogs::ErrorBox(const QString& text) { Write("error " + Quoted(text)); }

bool ScriptedDialogs::OpenFile(OpenFileRequest& request) {
  std::optional<QString> file;
  if (!files_.empty()) {
    file = files_.front();
    files_.pop_front();
  }
  // Logged before FileName is overwritten, so the line shows the name the dialog was offered.
  Write("open " + Quoted(request.FileName) + " -> " + (file ? Quoted(*file) : std::string("cancel")));
  if (!file) return false;
  request.FileName = *file;
  return true;
}

bool ScriptedDialogs::AskYesNo(const QString& text) {
  bool yes = false;
  if (!yesNo_.empty()) {
    yes = yesNo_.front();
    yesNo_.pop_front();
  }
  Write("question " + Quoted(text) + " -> " + (yes ? "yes" : "no"));
  return yes;
}

Dialogs::Answer ScriptedDialogs::AskWithCheckBox(const QString& question, const QString& detail, const QString&,
                                                 const QString&, const QString& checkBox) {
  const QString text = question + QLatin1Char(' ') + detail;
  Answer answer{true, false};
  if (!checked_.empty()) {
    answer = checked_.front();
    checked_.pop_front();
  }
  Write("question " + Quoted(text) + " [" + checkBox.toStdString() + "] -> " + (answer.yes ? "yes" : "no") +
        (answer.checked ? ", checked" : ""));
  return answer;
}

std::optional<QString> ScriptedDialogs::AskName(const QString& caption, const QString& prompt, const QString& defaultText) {
  std::optional<QString> result = defaultText;
  if (!inputs_.empty()) {
    // A queued cancel comes back as no value here, where InputBox would return the default.
    result = inputs_.front() ? std::optional<QString>(inputs_.front()->left(255)) : std::nullopt;
    inputs_.pop_front();
  }
  Write("input " + Quoted(caption) + " " + Quoted(prompt) + " " + Quoted(defaultText) + " -> " +
        (result ? Quoted(*result) : std::string("cancel")));
  return result;
}

std::optional<QString> ScriptedDialogs::AskText(const QString& caption, const QString& prompt, const QString& defaultText) {
  // Starts without a value, so an empty queue means cancel, unlike in AskName.
  std::optional<QString> result;
  if (!inputs_.empty()) {
    if (inputs_.front()) result = inputs_.front()->left(255);
    inputs_.pop_front();
  }
  Write("input " + Quoted(caption) + " " + Quoted(prompt) + " " + Quoted(defaultText) + " -> " +
        (result ? Quoted(*result) : std::string("cancel")));
  return result;
}

bool ScriptedDialogs::ShowWaiting(const QString& text, const std::function<bool()>& finished) {
  // The exchange clears the flag, so one queued quit ends one wait, and `finished` is not asked.
  if (std::exchange(quitWaiting_, false)) {
    Write("waiting " + Quoted(text) + " -> quit");
    return false;
  }
  Write("waiting " + Quoted(text));
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (finished()) loop.quit();
  });
  poll.start(5);
  // Asked once before the loop starts, so work already done returns without waiting for the first
  // 5 ms tick. Otherwise the loop keeps handling events between polls.
  if (!finished()) loop.exec();
  return true;
}

}  // namespace corvale
