#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace corvale {

class Announcer;
class TPanel;

// The status line along the bottom of the main window, and what screen
// readers hear. Three parts, left to right: the best score since start-up
// (`Label1`), a message for what the player must know now (`Label2`: one
// message for each cause, in the causes' order, cut short with "..." when
// the line is narrow, the whole text its accessible name and tooltip), and
// the panel's own caption, only ever "Score: N".
//
// Speech: what an event did is said once the event ends, and a message
// that came during it after those words; a message that comes at any other
// time is said when it comes. Each message is heard once, when it appears.
class StatusLine {
 public:
  static constexpr int kHeight = 21;
  static inline const QString kDealToBegin = QStringLiteral("Deal to begin.");

  // The causes of a message, in the order the line shows them.
  enum class Message {
    Answer,       // why the last key or click changed nothing, until the next event
    SaveWaiting,
    Verdict,
  };

  // The panel and its labels, children of `window` (not of the table, so
  // that a screen reader finds the line beside the table's places).
  explicit StatusLine(QWidget* window);

  TPanel* Panel() const { return panel_; }
  QLabel* BestLabel() const { return best_; }
  QLabel* MessageLabel() const { return message_; }
  Announcer& Speech() const { return *announcer_; }

  // Where the line lies in the window (logical pixels).
  void SetGeometry(const QRect& where);

  // The best since start-up: none before the first deal ("Deal to begin.").
  void SetBest(std::int32_t best);
  std::optional<std::int32_t> Best() const { return bestScore_; }
  QString BestCaption() const;
  void ShowScore(std::int32_t score);
  QString ScoreCaption() const;

  // Sets the message of `cause` (empty: its cause ended); a new one is
  // said unless `say` is false (the event's words said it already).
  void SetMessage(Message cause, const QString& text, bool say = true);
  // All of the messages shown, as the label's accessible name holds them.
  QString MessageCaption() const;
  // The tooltip of the whole line (the hint's words while one is shown).
  void SetTip(const QString& text);

  // An event begins: the messages that come until EndEvent are said after
  // its words.
  void BeginEvent();
  // The event ended: its words, then the messages that came during it.
  void EndEvent(const QString& words);

 private:
  void LayOut();

  TPanel* panel_ = nullptr;
  QLabel* best_ = nullptr;
  QLabel* message_ = nullptr;
  Announcer* announcer_ = nullptr;
  std::optional<std::int32_t> bestScore_;
  std::map<Message, QString> messages_;
  bool inEvent_ = false;
  QStringList heldMessages_;
};

}  // namespace corvale
