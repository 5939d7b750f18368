#pragma once

#include <QDialog>
#include <QStringList>

#include "scores/highscores.h"

class QPushButton;
class QTextEdit;

namespace corvale {

// The High Scores dialog: the table of the ten best scores, one line each.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2(const TScores& scores, QWidget* parent);

  // Fills the list afresh from the table; runs each time the dialog shows.
  void FormShow();
  void Button1Click();

  // The lines the list holds, as added.
  const QStringList& Lines() const { return lines_; }

  QTextEdit* Memo1 = nullptr;     // the read-only list of the ten lines
  QPushButton* Button1 = nullptr;  // Close

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TScores& scores_;
  QStringList lines_;
};

}  // namespace corvale
