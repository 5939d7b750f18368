/*
 * Shows the high-score table as centred text in a small teal dialog of fixed size. The constructor
 * builds the list and its Close button once, leaving the list empty. Each show event then refills
 * the list from scores_ through FormShow, before the base class handles the event.
 */
#include "windows/cardshs.h"

#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/text.h"
#include "platform/qt_dialogs.h"
#include "platform/readable_text.h"
#include "windows/fonts.h"

namespace corvale {

TForm2::TForm2(const TScores& scores, QWidget* parent) : QDialog(parent), scores_(scores) {
  setWindowTitle(QStringLiteral("High Scores"));
  setWindowFlags(DialogFrame());
  setFixedSize(273, 200);
  setFont(SystemFont());
  QPalette teal = palette();
  teal.setColor(QPalette::Window, QColor(0, 128, 128));
  teal.setColor(QPalette::Base, QColor(0, 128, 128));
  teal.setColor(QPalette::Text, QColor(192, 192, 192));
  setPalette(teal);
  setAutoFillBackground(true);

  Memo1 = new QTextEdit(this);
  Memo1->setGeometry(8, 8, 257, 145);
  MakeReadableByKeys(Memo1);
  Memo1->setAccessibleName(QStringLiteral("High scores"));
  Memo1->setFrameStyle(QFrame::NoFrame);
  // With no scroll bars, a line too wide for the list has to wrap, inside a word if need be.
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setPalette(teal);
  // All ten entries fit the list: lines 14 pixels apart and a thin margin.
  Memo1->document()->setDocumentMargin(1);
  // Centring is set as the document's default, so FormShow need not align the lines it puts in.
  QTextOption centred = Memo1->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->document()->setDefaultTextOption(centred);

  Button1 = new QPushButton(QStringLiteral("&Close"), this);
  Button1->setGeometry(96, 160, 89, 33);
  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  setTabOrder(Memo1, Button1);
}

void TForm2::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TForm2::FormShow() {
  // Emptied first, or a second show would list the scores twice.
  lines_.clear();
  for (const std::string& line : HighScoreLines(scores_)) lines_.append(FromWindows1252(line));
  Memo1->setPlainText(lines_.join(QLatin1Char('\n')));
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  // Ten lines take 140 pixels, 142 with the margins, within the list's 145. The height belongs to
  // the text's blocks, so it is merged after setPlainText has made them.
  spacing.setLineHeight(14, QTextBlockFormat::FixedHeight);
  all.mergeBlockFormat(spacing);
  ReadFromTop(Memo1);
  Memo1->setFocus();
}

void TForm2::Button1Click() { close(); }

}  // namespace corvale
