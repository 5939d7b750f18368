#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "scores/statistics.h"

class QPushButton;
class QTextEdit;

namespace corvale {

// The Statistics dialog: games played and won, the share won, the current
// streak, the longest winning and losing streaks and the best score, one
// line each in a text a screen reader reads line by line; Reset (which
// asks first) and Close.
class TStatisticsForm : public QDialog {
  Q_OBJECT

 public:
  // `record` is the player's record as the main window knows it; `reset`
  // runs when the player resets it.
  TStatisticsForm(const std::vector<GameEnd>& record, std::function<void()> reset, QWidget* parent);

  // Fills the text afresh from the record; each time the dialog shows, and
  // when the record changes while it is open.
  void FormShow();
  const QStringList& Lines() const { return lines_; }

  QTextEdit* Memo1 = nullptr;      // the figures
  QPushButton* Button1 = nullptr;  // Reset...
  QPushButton* Button2 = nullptr;  // Close

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const std::vector<GameEnd>& record_;
  std::function<void()> reset_;
  QStringList lines_;
};

// The lines the dialog shows for these figures.
QStringList StatisticsLines(const Statistics& s);

}  // namespace corvale
