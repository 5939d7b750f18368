#include "windows/help.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/readable_text.h"

namespace corvale {
namespace {

const char* const kText = R"(
<h2>How to play</h2>
<p>The table is a grid of four by four places with a column of spare cards,
the reserve, at its right edge. The two top corners are <b>court cells</b>;
the two places between them are not used. Below them, the outer columns hold
six <b>build piles</b> and the middle columns six <b>stacks</b>. Each deal
puts six cards face down on every stack; the other sixteen go face up into
the reserve, grouped by suit.</p>
<ul>
<li>Turn a stack's top card up by clicking it. Pick a card up (from a build
pile or court cell, its whole run) and put it down on a place.</li>
<li><b>Build piles</b> take anything when empty, and otherwise the next
higher card of their suit, or a run that starts with it. A run from Ace to
King leaves the table.</li>
<li><b>Court cells</b> take Jacks, Queens and Kings (or runs that start with
one), in order within a suit. Each put-down of such a card there costs 10
points, whether the cell takes it or not.</li>
<li><b>Emptied stacks</b> take a single Jack, Queen or King. The reserve
never takes a card back.</li>
<li><b>Scoring.</b> Turning a card up: 5. A card leaving a stack for an outer
column: 5. A completed run: 30. The key F turns every top card up, for 5 a
place. The score never stays below 0.</li>
<li><b>Winning.</b> The game is won when all stacks and build piles are
empty; cards may still lie in the court cells and the reserve.</li>
</ul>
<h2>The mouse</h2>
<p>Click a card to pick it up and click a place to put it down, or drag it
there. A click or a drop that cannot put the card down just drops it, and so
does letting go outside the table; a card dragged back where it came from
costs nothing.</p>
<h2>The keyboard</h2>
<ul>
<li>The arrow keys move the keyboard cursor from place to place (the first
key only shows it). Right from the right-hand column goes into the reserve,
at its last card; Up and Down go card by card there, and Left comes
back.</li>
<li>Return, Enter or Space click the place the cursor is on.</li>
<li>Escape drops the card held.</li>
<li>F turns every top card up. Ctrl+D deals, Ctrl+K chooses the card back,
F1 shows this text.</li>
</ul>
<p>A screen reader hears the table as a list of its places, each named by
what lies on it and where it is, and every change to them.</p>
<h2>The Move menu</h2>
<ul>
<li><b>Undo</b> (Ctrl+Z) takes back the last step: a card turned, a move, a
charge on a court cell, the key F. <b>Redo</b> (Ctrl+Shift+Z) makes it again.
There is no limit within a game; a new deal starts afresh. Undoing costs
nothing: the score is put back as it was.</li>
<li><b>Hint</b> (Ctrl+H) marks the next step of a line that wins from the
table as it stands: the place to click first and, for a move, the place to
put it. The line is proven by the game's own rules, so a hint is never a
guess. When no winning line is left, it says so.</li>
<li><b>Winnable Deals Only</b>: every new deal can be won (the game deals
again until it has found a winning line). Of the deals that can be won, the
few whose line takes too long to find (about 4 in 10&nbsp;000) are dealt
again too.</li>
</ul>
<h2>The Game menu</h2>
<ul>
<li><b>Deal</b> (Ctrl+D) ends the game, reports its score and deals a new
one.</li>
<li><b>Restart</b> (F5) deals the same game again from its dealt table,
score 0. It is one step, which Undo takes back.</li>
<li><b>Statistics</b> shows the games played and won, the share won, the
current streak of wins or losses, the longest of each, and the best score
ever; Reset, which asks first, starts the record afresh. A game counts when
it ends: won, or ended by Deal after at least one step.</li>
<li>A game in progress is kept when the window closes, and the next start
shows it exactly as it was.</li>
</ul>
)";

}  // namespace

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("How to Play"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  // A plain text widget, not a browser: Qt gives a browser the role of a
  // label, which a screen reader reads once, whole, with no caret to follow.
  Memo1 = new QTextEdit(this);
  Memo1->setHtml(QString::fromUtf8(kText));
  Memo1->setAccessibleName(QStringLiteral("How to Play"));
  MakeReadableByKeys(Memo1);
  layout->addWidget(Memo1);
  auto* buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 520);
  setSizeGripEnabled(true);
}

void THelpForm::showEvent(QShowEvent* event) {
  // Each opening reads from the top.
  ReadFromTop(Memo1);
  Memo1->setFocus();
  QDialog::showEvent(event);
}

QString THelpForm::Text() const { return Memo1->toPlainText(); }

}  // namespace corvale
