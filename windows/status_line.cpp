/*
 * Keeps the bar's three texts up to date and decides when messages are spoken. SetBest, ShowScore
 * and SetMessage each store new words and then call LayOut, which gives the message whatever width
 * the other two leave. The message label's accessible name holds the full joined text, and the
 * visible text is cut from it. Between BeginEvent and EndEvent, messages to be said wait in a
 * list.
 */
#include "windows/status_line.h"

#include <algorithm>

#include <QLabel>
#include <QWidget>

#include "platform/announcer.h"
#include "platform/panel.h"

namespace corvale {

StatusLine::StatusLine(QWidget* window) {
  panel_ = new TPanel(window);
  QPalette palette = panel_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  panel_->setPalette(palette);
  panel_->SetAlignment(Qt::AlignRight);
  panel_->SetCaption(QStringLiteral("Score: 0"));
  panel_->SetAccessibleRole(QAccessible::StatusBar);
  announcer_ = new Announcer(panel_);

  best_ = new QLabel(panel_);
  best_->setAutoFillBackground(true);
  best_->setPalette(palette);
  best_->move(2, 2);
  best_->setText(kDealToBegin);
  // A bare number says nothing when it is heard alone: the name says what
  // it is (the visible text stays the number).
  best_->setAccessibleName(QStringLiteral("Best score: none"));
  best_->adjustSize();

  message_ = new QLabel(panel_);
  message_->setPalette(palette);
  // Without this, QLabel guesses the format and could take a message for rich text.
  message_->setTextFormat(Qt::PlainText);
}

void StatusLine::SetGeometry(const QRect& where) {
  panel_->setGeometry(where);
  panel_->raise();
  LayOut();
}

void StatusLine::SetBest(std::int32_t best) {
  bestScore_ = best;
  best_->setText(QStringLiteral("Best: ") + QString::number(best));
  best_->setAccessibleName(QStringLiteral("Best score: ") + QString::number(best));
  best_->adjustSize();
  LayOut();
}

QString StatusLine::BestCaption() const { return best_->text(); }

void StatusLine::ShowScore(std::int32_t score) {
  panel_->SetCaption(QStringLiteral("Score: ") + QString::number(score));
  LayOut();
}

QString StatusLine::ScoreCaption() const { return panel_->Caption(); }

void StatusLine::SetMessage(Message cause, const QString& text, bool say) {
  // A cause not seen before starts as an empty string, so clearing it changes nothing, and
  // repeating the same words is not spoken twice.
  if (text == messages_[cause]) return;
  messages_[cause] = text;
  QStringList shown;
  for (const auto& [which, words] : messages_)
    if (!words.isEmpty()) shown << words;
  const QString all = shown.join(QStringLiteral("  "));
  // Must come before LayOut, which reads the name back as its source.
  message_->setAccessibleName(all);
  message_->setToolTip(all);
  LayOut();
  if (text.isEmpty() || !say) return;
  if (inEvent_) {
    heldMessages_ << text;
  } else {
    announcer_->Say(text);
  }
}

QString StatusLine::MessageCaption() const { return message_->accessibleName(); }

void StatusLine::SetTip(const QString& text) { panel_->setToolTip(text); }

void StatusLine::BeginEvent() { inEvent_ = true; }

void StatusLine::EndEvent(const QString& words) {
  inEvent_ = false;
  announcer_->Say(words);
  // The list is emptied before the first message is said, so none is carried into the next event.
  for (const QString& message : std::exchange(heldMessages_, {})) announcer_->Say(message);
}

void StatusLine::LayOut() {
  // Left to right: the best score, the message (all of it in its name and
  // tooltip), the score.
  const int left = best_->x() + best_->width() + 8;
  const int right = panel_->width() - panel_->fontMetrics().horizontalAdvance(panel_->Caption()) - 12;
  // With left at 90 and right at 238 the message gets 148 pixels; with right at 58 it gets 0, not
  // a negative width.
  const int width = std::max(0, right - left);
  message_->setGeometry(left, 2, width, kHeight - 4);
  message_->setText(message_->fontMetrics().elidedText(message_->accessibleName(), Qt::ElideRight, width));
}

}  // namespace corvale
