/*
 * Turns the record of ended games into seven lines of text and shows them in a modal dialog. Each
 * showing and each press of Reset goes through FormShow, which summarizes the record again, so no
 * figure is carried over from an earlier opening. The dialog holds the record by reference, so the
 * record has to outlive it.
 */
#include "windows/statistics.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/readable_text.h"

namespace corvale {

QStringList StatisticsLines(const Statistics& s) {
  const auto games = [](int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
  };
  QString share = QStringLiteral("none played");
  // The test avoids dividing by zero, and 100.0 keeps the division fractional: 1 won of 3 played
  // gives "33.3 %".
  if (s.played > 0) share = QString::number(100.0 * s.won / s.played, 'f', 1) + QStringLiteral(" %");
  QString current = QStringLiteral("none");
  if (s.current > 0) current = games(s.current, "win", "wins");
  // The sign tells the kind of streak: -2 becomes "2 losses", 1 becomes "1 win", and 0 stays
  // "none".
  if (s.current < 0) current = games(-s.current, "loss", "losses");
  return {
      QStringLiteral("Games played: %1").arg(s.played),
      QStringLiteral("Games won: %1").arg(s.won),
      QStringLiteral("Share won: ") + share,
      QStringLiteral("Current streak: ") + current,
      QStringLiteral("Longest winning streak: %1").arg(s.longestWon),
      QStringLiteral("Longest losing streak: %1").arg(s.longestLost),
      QStringLiteral("Best score: ") + (s.best ? QString::number(*s.best) : QStringLiteral("none")),
  };
}

TStatisticsForm::TStatisticsForm(const std::vector<GameEnd>& record, std::function<void()> reset, QWidget* parent)
    : QDialog(parent), record_(record), reset_(std::move(reset)) {
  setWindowTitle(QStringLiteral("Statistics"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QTextEdit(this);
  Memo1->setAccessibleName(QStringLiteral("Statistics"));
  Memo1->setLineWrapMode(QTextEdit::NoWrap);
  MakeReadableByKeys(Memo1);
  layout->addWidget(Memo1);
  auto* buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QStringLiteral("&Reset..."), QDialogButtonBox::ResetRole);
  Button2 = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  Button2->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] {
    // An empty function would throw if called. The refill comes after the reset so that it reads
    // the record as the reset left it.
    if (reset_) reset_();
    FormShow();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(320, 260);
}

void TStatisticsForm::showEvent(QShowEvent* event) {
  FormShow();
  ReadFromTop(Memo1);
  Memo1->setFocus();
  QDialog::showEvent(event);
}

void TStatisticsForm::FormShow() {
  lines_ = StatisticsLines(Summarize(record_));
  Memo1->setPlainText(lines_.join(QLatin1Char('\n')));
}

}  // namespace corvale
