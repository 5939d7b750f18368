/*
 * Shows the game's rules and controls as one long text in a dialog with a single button. The HTML
 * is a constant compiled into the program, and the constructor parses it once into Memo1; closing
 * only hides the dialog, so the parsed text is still there at the next opening. Each showing
 * passes through showEvent, which sets the reading position and the focus before the base class
 * goes on. Text reads the words back out of the same widget, so it gives what is displayed, not
 * the constant.
 */
#include "windows/help.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/readable_text.h"

namespace corvale {
namespace {

// Nothing here derives these words from the game's rules, so a changed score, key or menu name has
// to be changed by hand. The figures must also agree with each other: six stacks of six cards are
// 36, which with the sixteen in the reserve make 52, and sixteen places at 5 points are the 80 of
// a press of F. The raw string ends at the first closing parenthesis directly followed by a double
// quote, so the text must not contain that pair. A bare ampersand or less-than sign could be read
// as markup.
const char* const kText = R"(
<h2>The aim</h2>
<p>Clear the table: empty every stack and every build pile. A run of one
suit from Ace to King leaves the table. Cards may still lie in the court
cells and the reserve when the game is won.</p>
<h2>The table</h2>
<p>The table is a grid of four by four places with a column of spare cards,
the reserve, at its right edge. The two top corners are <b>court cells</b>;
the two places between them are not used. Below them, the outer columns hold
six <b>build piles</b> and the middle columns six <b>stacks</b>. Each deal
puts six cards face down on every stack; the other sixteen go face up into
the reserve, grouped by suit.</p>
<h2>Moves</h2>
<ul>
<li>Click a stack whose top card is face down to turn it up.</li>
<li>Click a card to pick it up (from a build pile or court cell, its whole
run) and click a place to put it down, or drag it there.</li>
<li><b>Build piles</b> take anything when empty, and otherwise the next
higher card of their suit, or a run that starts with it.</li>
<li><b>Court cells</b> take Jacks, Queens and Kings (or runs that start with
one), in order within a suit.</li>
<li><b>Emptied stacks</b> take a single Jack, Queen or King. The reserve
never takes a card back.</li>
<li>A click or a drop that cannot put the card down just drops it, and so
does letting go outside the table or pressing Escape. A card dragged back
where it came from costs nothing.</li>
<li>A right click on a card or run sends it home: to the first place that
takes it of the build piles that continue its suit, then the emptied stacks,
then the court cells, each in reading order. It is one step, scored and
undone as the two clicks would be. With a card held, a right click drops
it. A double-click on a card or run sends it home as well.</li>
</ul>
<h2>Scoring</h2>
<ul>
<li>Turning a card up: 5. A card leaving a stack for an outer column: 5. A
completed run: 30.</li>
<li>Each put-down of a Jack, Queen or King on a court cell costs 10 points,
whether the cell takes it or not.</li>
<li>Every press of F adds 80: 5 for each of the sixteen places, whether a
card turns up there or not.</li>
<li>The score never stays below 0.</li>
</ul>
<h2>Dealing</h2>
<p>The game starts with a game dealt, or with the game kept at the last
close. Deal (Ctrl+D or Ctrl+N) ends the running game and deals a new one. A game with a step in it is reported first, and its score enters the
high scores when it is among the ten best; a game with no step ends without a box. A game ended so after at least one step counts in the
statistics as a game lost, so Deal asks first: "Deal a new game? This game
counts as lost." Its box "Don't ask again" stops the question. Deal does not
ask when the game is already known to be lost, and Restart never asks.</p>
<p>Every deal has a number from 0 to 4294967295, and a number always deals
the same cards, on every machine: a deal can be played again, or shared.</p>
<h2>Keys</h2>
<ul>
<li>The arrow keys move the keyboard cursor from place to place; the first
key only shows it. Right from the right-hand column goes into the reserve,
at its last card; Up and Down go card by card there, and Left comes
back.</li>
<li>Return, Enter or Space click the place the cursor is on.</li>
<li>Escape drops the card held.</li>
<li>F turns every top card up.</li>
<li>S sends the card or run on the cursor's place home (the card held, when
one is), as a right click does.</li>
<li>I tells the score, the best, whether the game can still be won (as far
as it is known), the card held and the deal's number; R reads the whole
reserve; T reads the whole table, place by place.</li>
<li>A key or a command that has nothing to do says why ("Nothing to undo.",
"No card is held.", "No place further left."), and changes nothing.</li>
<li>Ctrl+D or Ctrl+N deals, Ctrl+G deals a deal by its number, F5 restarts,
Ctrl+K chooses the card back, Ctrl+Q exits.</li>
<li>Ctrl+Z undoes, Ctrl+Shift+Z redoes, Ctrl+H shows a hint, Ctrl+Shift+H
undoes to a table that can be won.</li>
<li>F1 shows this text.</li>
</ul>
<p>A screen reader hears the table as a list of its places, each named by
what lies on it and where it is, and every action in words.</p>
<h2>The Move menu</h2>
<ul>
<li><b>Undo</b> (Ctrl+Z) takes back the last step: a card turned, a move, a
charge on a court cell, a press of F, a restart. <b>Redo</b> (Ctrl+Shift+Z)
makes it again. There is no limit within a game; a new deal starts afresh.
Undoing costs nothing: the score is put back as it was.</li>
<li><b>Hint</b> (Ctrl+H) marks the next step of a line that wins from the
table as it stands: the card to click first in a whole frame and, for a
move, the place to put it in the corners of a frame. The line is proven by
the game's own rules, so a hint is never a guess. When no winning line is
left, it says so.</li>
<li><b>Undo to Winnable</b> (Ctrl+Shift+H) takes back the fewest steps after
which the game can be won again; one Redo makes them all again. When no
earlier table of the game can be won, the status line says so.</li>
<li><b>Show Whether Winnable</b>: while it is checked, the status line says
"This game can no longer be won" from the step that loses the game. It is
checked unless it is turned off.</li>
<li><b>Winnable Deals Only</b>: every new deal can be won (the game deals
again until it has found a winning line). Of the deals that can be won, the
few whose line takes too long to find (about 4 in 10 000) are dealt again
too.</li>
</ul>
<h2>The other menus</h2>
<ul>
<li><b>Game &gt; Select Deal</b> (Ctrl+G) shows the number of the deal in
play and deals the number typed, as Deal does.</li>
<li><b>Game &gt; Restart</b> (F5) deals the same game again from its dealt
table, score 0. It is one step, which Undo takes back.</li>
<li><b>Game &gt; Deck</b> (Ctrl+K) chooses a bitmap file for the card
back. Built-in gives the game's own back again.</li>
<li><b>Game &gt; High Scores</b> shows the ten best scores.</li>
<li><b>Game &gt; Statistics</b> shows the games played and won, the share
won, the current streak of wins or losses, the longest of each, and the best
score ever. Reset, which asks first, starts the record afresh. A game counts
when it ends: won, or ended by Deal after at least one step.</li>
<li><b>Game &gt; Ask Before Dealing</b>: while it is checked, Deal (and
Select Deal) asks "Deal a new game? This game counts as lost." before it ends
a game with a step in it, unless the status line already calls the game lost;
"Don't ask again" unchecks it. Restart never asks. It is checked unless it is
turned off (remembered with the other settings).</li>
<li><b>View &gt; Card Faces</b>: Classic shows the game's own pictures;
Large draws each face with a large index and a large suit symbol, readable
in the reserve's narrow strips, and lets the table fill the window at any
size.</li>
<li><b>View &gt; Four-Colour Suits</b> shows clubs in green and diamonds in
blue, so that no two suits share a colour.</li>
<li><b>View &gt; Animate Moves</b>: while it is checked, every move is seen
happening: a card put down slides to its place, a card turned flips, a
completed run slides off, a deal is laid out, and Undo and Redo slide the
other way. Nothing waits for it: a click or a key meanwhile finishes it at
once. It is checked unless it is turned off (remembered with the other
settings).</li>
<li><b>View &gt; Show Held Card</b>: while it is checked, the card held goes
with the pointer (in place of the rectangle), and a place that would take it
is lit in orange while the card is over it, or while the keyboard cursor is
on it. It is checked unless it is turned off (remembered with the other
settings).</li>
<li><b>View &gt; Full Screen</b> (F11) shows the table over the whole screen,
and F11 again gives the window back as it was.</li>
<li><b>Game &gt; Exit</b> (Ctrl+Q) closes the game. A game in progress is
kept when the window closes, and the next start shows it exactly as it
was.</li>
<li><b>Help &gt; About Corvale</b> shows the version.</li>
</ul>
)";

}  // namespace

// Every widget made here ends up under the dialog in Qt's parent tree, so the dialog deletes them
// all, and Memo1 and Button1 stay valid as long as it lives.
THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("How to Play"));
  // Takes effect when the dialog is next shown: until it closes, the program's other windows get
  // no input, so the table cannot be played behind the text.
  setModal(true);
  // Passing the dialog as parent installs the layout on it. Widgets stack in the order they are
  // added, so the text comes first and the button row below it.
  auto* layout = new QVBoxLayout(this);
  // A plain text widget, not a browser: Qt gives a browser the role of a
  // label, which a screen reader reads once, whole, with no caret to follow.
  Memo1 = new QTextEdit(this);
  // The constant is read as UTF-8, so this source must stay saved that way if a character outside
  // ASCII is added. Line breaks inside a paragraph count as plain spaces in HTML, so the text
  // wraps to the widget's width and not where the source lines end.
  Memo1->setHtml(QString::fromUtf8(kText));
  // No label in the dialog names the text widget, so it gets its name here, the same words as the
  // window title.
  Memo1->setAccessibleName(QStringLiteral("How to Play"));
  MakeReadableByKeys(Memo1);
  layout->addWidget(Memo1);
  auto* buttons = new QDialogButtonBox(this);
  // The ampersand makes C the button's Alt shortcut and is not shown. The button box creates the
  // button and owns it; Button1 is only a pointer to it.
  Button1 = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  // As the default button it answers Return even while another widget has the focus, provided that
  // widget leaves the key unhandled.
  Button1->setDefault(true);
  // The button's own click is connected, so the box's rejected signal needs no handler. Escape and
  // the window's close control reach the same reject through QDialog, so each of these ways out
  // hides the dialog alike.
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Only the starting size. When the player enlarges the dialog, the layout gives the added height
  // to the text, since the button row keeps its own height.
  resize(560, 520);
  setSizeGripEnabled(true);
}

// Runs while the dialog is being shown, before it is on the screen, so the player does not see the
// text jump from where the last reading stopped.
void THelpForm::showEvent(QShowEvent* event) {
  // Each opening reads from the top.
  ReadFromTop(Memo1);
  // A dialog remembers which child had the focus when it was hidden, and that may be the Close
  // button just clicked. Without this line the arrow keys could then go to the button and not to
  // the text.
  Memo1->setFocus();
  QDialog::showEvent(event);
}

// Tags are gone and entities are decoded in the result: a menu path written with an entity in the
// constant comes back with a real greater-than sign. A search for words must therefore use the
// displayed form, not the HTML.
QString THelpForm::Text() const { return Memo1->toPlainText(); }

}  // namespace corvale
