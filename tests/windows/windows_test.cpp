/*
 * Drives the whole program through its main form and checks what a player would see or hear:
 * captions, menus, pixels, table state and dialogs. Input goes in as triggered actions, key events
 * and clicks on the client area. The effects are read back from the form, and from the fixture's
 * dialogs.Lines, which records each message, input box and dialog as text instead of opening it.
 * Answers to an input box are queued before the command that will ask, because the command runs to
 * its end inside the trigger. Tests share no state: each builds its own ProgramFixture, except the
 * one that opens a real input box.
 */
#include <QAccessible>
#include <QFile>
#include <QRegularExpression>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QActionGroup>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QLineEdit>

#include "platform/qt_dialogs.h"

#include "display/geometry.h"
#include "tests/windows/program_fixture.h"

namespace corvale {

namespace {

// Reads from Composed(), the picture with the drag rectangle laid over it. Picture() gives the
// table alone, so a test that must tell the two apart reads that one directly.
QColor PixelAt(ClientArea& client, int x, int y) { return QColor(client.Composed().pixel(x, y)); }


}  // namespace

// Qt Test runs every private slot as a test of its own, in the order declared. A failed QCOMPARE
// or QVERIFY returns from the function it stands in, so later lines of a slot may rely on what
// earlier ones checked.
class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheStatusTextsAndTheMenu() {
    ProgramFixture f;
    TForm1& form = f.form();
    QCOMPARE(form.windowTitle(), QStringLiteral("Corvale"));
    QCOMPARE(form.BestCaption(), QStringLiteral("Deal to begin."));
    QCOMPARE(form.ScoreCaption(), QStringLiteral("Score: 0"));
    QCOMPARE(form.Label1->pos(), QPoint(2, 2));
    // The panel's geometry is relative to its parent, so the client area's position is subtracted
    // to get client coordinates. The panel is then the bottom 21 rows of a 640 by 480 client area,
    // starting at y = 459.
    QCOMPARE(form.Panel1->geometry().translated(-form.Client().pos()), QRect(0, 480 - 21, 640, 21));

    QCOMPARE(form.Game1->title(), QStringLiteral("&Game"));
    QCOMPARE(form.Help1->title(), QStringLiteral("&Help"));
    // The Game menu, item by item: caption (none: a separator), shortcut,
    // and whether it is checkable.
    struct Item {
      const char* caption;
      const char* shortcut;
      bool checkable;
    };
    // The order here is the order in the menu, and the check of game[7] further down counts on it:
    // the separator is entry 6 and Ask Before Dealing entry 7. A new item has to be added at its
    // place, and that index moved with it.
    const std::vector<Item> items{
        {"&Deal", "Ctrl+D", false},  {"Se&lect Deal...", "Ctrl+G", false}, {"&Restart", "F5", false},
        {"Dec&k", "Ctrl+K", false},  {"High &Scores", "", false},          {"S&tatistics", "", false},
        {nullptr, "", false},        {"&Ask Before Dealing", "", true},    {nullptr, "", false},
        {"E&xit", "Ctrl+Q", false},
    };
    const QList<QAction*> game = form.Game1->actions();
    // Comparing the sizes first keeps the loop in range, since it indexes items by the position of
    // the action.
    QCOMPARE(game.size(), static_cast<qsizetype>(items.size()));
    for (qsizetype i = 0; i < game.size(); ++i) {
      const Item& item = items[static_cast<std::size_t>(i)];
      QCOMPARE(game[i]->isSeparator(), item.caption == nullptr);
      if (!item.caption) continue;
      QCOMPARE(game[i]->text(), QString::fromLatin1(item.caption));
      // An empty string makes an empty key sequence, which equals that of an action without a
      // shortcut, so items with no key are checked too. shortcut() gives only the first key of an
      // action; the full list for Deal is compared after the loop.
      QCOMPARE(game[i]->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
      QCOMPARE(game[i]->isCheckable(), item.checkable);
    }
    QVERIFY(!game[7]->isChecked());  // no settings file: it asks nothing
    // Ctrl+N deals too, but the menu shows Ctrl+D.
    QCOMPARE(game[0]->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+D")),
                                                         QKeySequence(QStringLiteral("Ctrl+N"))}));
    // The Move menu and the View menu stand between the two.
    const QList<QAction*> menus = form.menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus[1]->text(), QStringLiteral("&Move"));
    QCOMPARE(menus[2]->text(), QStringLiteral("&View"));
    const QList<QAction*> view = form.View1->actions();
    QCOMPARE(view.size(), 7);
    QCOMPARE(view[0]->menu(), form.CardFaces1);
    QVERIFY(view[2]->isSeparator());
    QCOMPARE(view[3]->text(), QStringLiteral("&Animate Moves"));
    QCOMPARE(view[4]->text(), QStringLiteral("Show &Held Card"));
    // No settings file: still, as in the tests and the driver.
    QVERIFY(view[3]->isCheckable() && !view[3]->isChecked());
    QVERIFY(view[4]->isCheckable() && !view[4]->isChecked());
    QVERIFY(view[5]->isSeparator());
    QCOMPARE(view[6]->text(), QStringLiteral("F&ull Screen"));
    QCOMPARE(view[6]->shortcut(), QKeySequence(QStringLiteral("F11")));
    QVERIFY(view[6]->isCheckable() && !view[6]->isChecked());
    QCOMPARE(form.CardFaces1->title(), QStringLiteral("Card &Faces"));
    const QList<QAction*> faces = form.CardFaces1->actions();
    QCOMPARE(faces.size(), 2);
    QCOMPARE(faces[0]->text(), QStringLiteral("&Classic"));
    QCOMPARE(faces[1]->text(), QStringLiteral("&Large"));
    QVERIFY(faces[0]->isChecked() && !faces[1]->isChecked());
    // The exclusive group is what unchecks one face style when the other is chosen; without it
    // both could be checked at once.
    QVERIFY(faces[0]->actionGroup() && faces[0]->actionGroup()->isExclusive());
    QCOMPARE(view[1]->text(), QStringLiteral("Four-Colour &Suits"));
    QVERIFY(view[1]->isCheckable() && !view[1]->isChecked());
    const QList<QAction*> move = form.Move1->actions();
    QCOMPARE(move.size(), 8);
    QCOMPARE(move[0]->text(), QStringLiteral("&Undo"));
    QCOMPARE(move[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(move[1]->text(), QStringLiteral("&Redo"));
    QCOMPARE(move[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QVERIFY(move[2]->isSeparator());
    QCOMPARE(move[3]->text(), QStringLiteral("&Hint"));
    QCOMPARE(move[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    QCOMPARE(move[4]->text(), QStringLiteral("Undo &to Winnable"));
    QCOMPARE(move[4]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+H")));
    QVERIFY(move[5]->isSeparator());
    QCOMPARE(move[6]->text(), QStringLiteral("&Show Whether Winnable"));
    QVERIFY(move[6]->isCheckable());
    QCOMPARE(move[7]->text(), QStringLiteral("&Winnable Deals Only"));
    QVERIFY(move[7]->isCheckable());
    QVERIFY(!move[7]->isChecked());
    // Before the first deal there is nothing to undo, redo or hint.
    QVERIFY(!move[0]->isEnabled());
    QVERIFY(!move[1]->isEnabled());
    QVERIFY(!move[3]->isEnabled());
    QVERIFY(!move[4]->isEnabled());
    QVERIFY(move[7]->isEnabled());
    const QList<QAction*> help = form.Help1->actions();
    QCOMPARE(help.size(), 2);
    QCOMPARE(help[0]->text(), QStringLiteral("&Help..."));
    QCOMPARE(help[0]->shortcut(), QKeySequence(QStringLiteral("F1")));
    QCOMPARE(help[1]->text(), QStringLiteral("&About Corvale"));
  }

  void theTableBeforeTheFirstDealShowsBlankFaces() {
    ProgramFixture f;
    const Point base = BasePosition(640, 3, 4);
    // Three points on one row find the card's left edge: white 30 pixels inside it, black on the
    // edge itself, and the table's green 5 pixels outside.
    QCOMPARE(PixelAt(f.client(), base.x + 30, base.y + 40), QColor(Qt::white));
    QCOMPARE(PixelAt(f.client(), base.x, base.y + 40), QColor(Qt::black));
    QCOMPARE(PixelAt(f.client(), base.x - 5, base.y + 40), QColor(0, 128, 0));
  }

  void shortcutsDealAndF1ShowsHowToPlay() {
    ProgramFixture f;
    f.form().activateWindow();
    // Shortcuts reach only the active window, so the keys sent below would do nothing before the
    // window has been activated.
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    QTest::keyClick(&f.form(), Qt::Key_F1);
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"dialog \"How to Play\""});
    f.dialogs.Lines.clear();
    // Still 0 cards in the reserve: the help key has not dealt a game, so the 16 found below come
    // from Ctrl+D alone.
    QCOMPARE(f.form().Table().ReserveCount, 0);
    QTest::keyClick(&f.form(), Qt::Key_D, Qt::ControlModifier);
    // The first deal reports nothing: the label becomes 0 and the game is dealt.
    QVERIFY(f.dialogs.Lines.empty());
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Best: 0"));
    QCOMPARE(f.form().Table().ReserveCount, 16);
    // A step, taken back: the game counts, its score 0.
    QTest::keyClick(&f.client(), Qt::Key_F);
    // F scored 80 and the undo takes it back to 0, yet the game has been played, so the deal that
    // follows reports it.
    QTest::keyClick(&f.form(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&f.form(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(f.dialogs.Lines.front(), std::string("message \"You scored 0.\""));
  }

  // Ctrl+N, the desktop's new-game key, deals as Ctrl+D does; Ctrl+Q exits.
  void ctrlNDealsAndCtrlQExits() {
    ProgramFixture f;
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    QTest::keyClick(&f.form(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(f.form().Table().ReserveCount, 16);
    // A step is needed for the game to count; taking it back leaves the score at 0, the figure the
    // message below names.
    f.PlayAStepAndTakeItBack();
    QTest::keyClick(&f.form(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(f.dialogs.Lines.front(), std::string("message \"You scored 0.\""));
    f.dialogs.QueueInput(std::nullopt);
    QVERIFY(f.form().isVisible());
    QTest::keyClick(&f.form(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f.form().isVisible());
  }

  // How to Play in the order a new player needs it, with the figure of f
  // the game itself gives, naming every command and key of the menus; and
  // every sentence of it stands in README's player sections as well.
  void howToPlaySaysWhatTheGameDoes() {
    ProgramFixture f;
    const QString help = f.program->HelpForm.Text();
    const QStringList order = {"The aim", "The table", "Moves", "Scoring", "Dealing",
                               "Keys", "The Move menu", "The other menus"};
    const QStringList lines = help.split(QLatin1Char('\n'));
    // Starting at -1 lets one comparison catch two faults. A heading that is missing gives -1,
    // which is not greater than at, and a heading out of order gives a line at or before the last
    // one found.
    qsizetype at = -1;
    for (const QString& heading : order) {
      const qsizetype next = lines.indexOf(heading);
      QVERIFY2(next > at, qPrintable(heading));
      at = next;
    }
    // What f adds, press after press, whatever turns.
    f.form().Deal1->trigger();
    QTest::keyClick(&f.client(), Qt::Key_F);
    // The amount is measured from the game, not written here: the first press gives 80, the second
    // must bring 160, so that 160 - 80 equals the first. The help text is then searched for that
    // same number, and so has to change whenever the scoring does.
    const std::int32_t once = f.form().Table().Score;
    QTest::keyClick(&f.client(), Qt::Key_F);
    QCOMPARE(f.form().Table().Score - once, once);
    QVERIFY(help.contains(QStringLiteral("Every press of F adds %1:").arg(once)));
    // Every command and every key of the menus.
    for (QMenu* menu : {f.form().Game1, f.form().Move1, f.form().View1, f.form().CardFaces1, f.form().Help1})
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        // Menu captions carry marks that the help text leaves out: "Se&lect Deal..." is looked up
        // as "Select Deal".
        QString name = action->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
        QVERIFY2(help.contains(name), qPrintable(name));
        for (const QKeySequence& key : action->shortcuts())
          QVERIFY2(help.contains(key.toString()), qPrintable(key.toString()));
      }

    QFile file(QStringLiteral(CORVALE_SOURCE_DIR "/README.md"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString readme = QString::fromUtf8(file.readAll());
    // Only the part from the how-to-play heading up to the scores heading is kept, so a sentence
    // found elsewhere in the README does not count. Renaming either heading means changing it here
    // too.
    readme = readme.mid(readme.indexOf(QStringLiteral("## How to play")));
    readme = readme.left(readme.indexOf(QStringLiteral("\n## Scores and files")));
    readme.remove(QStringLiteral("**")).remove(QLatin1Char('*')).remove(QLatin1Char('`'));
    // List items are joined to the text before them. This has to come before simplified(), which
    // turns every line break into a space and would leave the hyphens standing between sentences.
    readme.replace(QRegularExpression(QStringLiteral("\\n\\s*- ")), QStringLiteral(" "));
    // Sentences wrapped over several lines in the README become one line with single spaces, the
    // form in which the help's sentences are looked up.
    readme = readme.simplified();
    int sentences = 0;
    for (QString line : lines) {
      // The help's bullets and no-break spaces have no counterpart in the prepared README text.
      // The space left behind by a bullet is trimmed by simplified() below.
      line.remove(QChar(0x2022)).replace(QChar(0x00A0), QLatin1Char(' '));
      // Splits at a space that follows a full stop and precedes a capital or a quote, and consumes
      // only that space. "Press F. It scores." gives "Press F." and "It scores.", each with its
      // stop, which the next test needs to tell a sentence from a heading.
      for (const QString& sentence : line.simplified().split(QRegularExpression(QStringLiteral("(?<=\\.) (?=[A-Z\"])")))) {
        if (!sentence.endsWith(QLatin1Char('.'))) continue;  // a heading
        ++sentences;
        QVERIFY2(readme.contains(sentence), qPrintable(sentence));
      }
    }
    // Guards the loop itself: if the split or the stop test ceased to find sentences, nothing
    // would be compared and the test would pass without having checked anything.
    QVERIFY(sentences > 40);
  }

  void secondDealReportsAndTakesAName() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.PlayAStepAndTakeItBack();
    // Queued before the deal, since the deal opens the name box and takes its answer before
    // trigger() returns.
    f.dialogs.QueueInput(QStringLiteral("ann"));
    f.form().Deal1->trigger();
    const std::deque<std::string> expected = {
        "message \"You scored 0.\"",
        "input \"Congrats!\" \"You got a high score.  Please enter your name.\" \"joe\" -> \"ann\"",
        "dialog \"High Scores\""};
    // The whole list is compared, so the order counts as well: first the score, then the name,
    // then the table of high scores, with nothing else in between.
    QCOMPARE(f.dialogs.Lines, expected);
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Best: 0"));  // 0 is not below 0
    // Index 1 is the first place, the row Lines() shows at its front. A score of 0 gets there
    // although the other entries also stand at 0, so a new score goes above those it ties with.
    QCOMPARE(QString::fromStdString(std::string(f.form().Scores()[1].Name.View())), QStringLiteral("ann"));
    QCOMPARE(f.program->Form2.Lines().front(), QStringLiteral("ann    0"));
    QCOMPARE(f.program->Form2.Lines().size(), 10);
    // The dialog was recorded but not really opened, while its lines were filled in all the same.
    QVERIFY(!f.program->Form2.isVisible());

    // A cancelled name box stores "joe"; a name with characters outside the
    // 8-bit set keeps the ones it can.
    f.PlayAStepAndTakeItBack();
    f.dialogs.QueueInput(std::nullopt);
    f.form().Deal1->trigger();
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("joe"));
    f.PlayAStepAndTakeItBack();
    f.dialogs.QueueInput(QString::fromUtf8("Zoë 日"));
    f.form().Deal1->trigger();
    // The name is stored one byte to a character: ë is 0xEB in Latin-1 and is kept, while the
    // Japanese character has no such byte and becomes a question mark. The next line checks that
    // the byte is turned back into ë for display.
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("Zo\xEB ?"));
    QCOMPARE(f.program->Form2.Lines().front(), QString::fromUtf8("Zoë ?    0"));
  }

  void personalBestAndWonGameMessages() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    QTest::keyClick(&f.client(), Qt::Key_F);  // +80, shown at once
    QCOMPARE(f.form().ScoreCaption(), QStringLiteral("Score: 80"));
    f.dialogs.QueueInput(QStringLiteral("eve"));
    f.form().Deal1->trigger();
    QCOMPARE(f.dialogs.Lines.front(), std::string("message \"You scored 80.  You got a new personal best.\""));
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Best: 80"));
    // After the Deal command the status line shows the new game's score.
    QCOMPARE(f.form().ScoreCaption(), QStringLiteral("Score: 0"));
    f.dialogs.Lines.clear();
    // Ends the game as won without playing it through. Its score of 0 is below the best of 80, so
    // the best must stay as it was.
    f.form().EndGame(true);
    QCOMPARE(f.dialogs.Lines.front(), std::string("message \"Good job!  You scored 0.\""));
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Best: 80"));
  }

  void theTableAndTheScoreAreNamedForScreenReaders() {
    ProgramFixture f;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&f.client());
    QVERIFY(table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Card table"));
    QVERIFY(table->text(QAccessible::Description).contains(QStringLiteral("pick it up")));
    // The same interface is asked again after the deal and the key, which shows that the name
    // follows the score caption and is not fixed when the interface is made.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(f.form().Panel1);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Score: 0"));
    f.form().Deal1->trigger();
    QTest::keyClick(&f.client(), Qt::Key_F);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Score: 80"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.program->Form2.Memo1)->text(QAccessible::Name),
             QStringLiteral("High scores"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.program->DeckForm.Edit1)->text(QAccessible::Name),
             QStringLiteral("Full Filename:"));
  }

  void theNameBoxFieldIsNamedByItsPrompt() {
    QString name;
    // InputBox blocks in an event loop of its own until the box is closed, so the code that looks
    // at the box must be scheduled beforehand. The timer fires inside that loop, reads the name
    // and rejects the box, which lets InputBox return.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      QVERIFY(box);
      auto* edit = box->findChild<QLineEdit*>();
      QVERIFY(edit);
      name = QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name);
      static_cast<QDialog*>(box)->reject();
    });
    // The real dialogs, not the fixture's recorder, as the accessible name exists only on an
    // actual edit field. Rejecting the box gives back the default, "joe".
    QtDialogs dialogs;
    QCOMPARE(dialogs.InputBox(QStringLiteral("Congrats!"), QStringLiteral("You got a high score.  Please enter your name."),
                              QStringLiteral("joe")),
             QStringLiteral("joe"));
    QCOMPARE(name, QStringLiteral("You got a high score.  Please enter your name."));
  }

  void onlyThePlainCharacterFCounts() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    for (Qt::KeyboardModifier held : {Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier}) {
      // The event is built by hand so that its text stays "f" while a modifier is held. The
      // modifier alone must then keep it from scoring.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_F, held, QStringLiteral("f"));
      QCoreApplication::sendEvent(&f.client(), &press);
      QCOMPARE(f.form().Table().Score, 0);
    }
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_F, Qt::ShiftModifier, QStringLiteral("F"));
    QCoreApplication::sendEvent(&f.client(), &shifted);  // "F" is another character
    QCOMPARE(f.form().Table().Score, 0);
    QTest::keyClick(&f.client(), Qt::Key_F);
    // The same key without a modifier scores 80, so the zeros above are not due to a client area
    // that ignores keys.
    QCOMPARE(f.form().Table().Score, 80);
  }

  void courtCellChargeIsFlooredInTheStatusLine() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    // The queued deck is the one the next deal uses, which puts known cards at known places for
    // the clicks below.
    f.QueueDeck(OrderedDeck());
    f.dialogs.QueueInput(QStringLiteral("win"));
    f.form().Deal1->trigger();
    // Cleared so that the check for no dialogs at the end covers the move alone and not the deal
    // before it.
    f.dialogs.Lines.clear();
    // The reserve's King of spades (position 13) onto the court cell (1,1).
    f.ClickAt(600, (13 - 1) * 18 + 2 + 5);
    // Reserve cards lie 18 pixels apart, so the click before this one, at y = 12 * 18 + 2 + 5 =
    // 223, met the thirteenth card. This one puts the held card down, and the reserve falls from
    // 16 to 15.
    f.ClickAt(100, 50);
    QCOMPARE(f.form().Table().At(1, 1).Base, (TCard{1, 13}));
    QCOMPARE(f.form().Table().ReserveCount, 15);
    QCOMPARE(f.form().ScoreCaption(), QStringLiteral("Score: 0"));  // -10, floored
    QVERIFY(f.dialogs.Lines.empty());
  }

  void clicksTurnAndMoveCardsThroughTheRealClickPath() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.QueueDeck(OrderedDeck());
    f.dialogs.QueueInput(std::nullopt);
    f.form().Deal1->trigger();
    // (2,2) holds the diamonds King down to Eight; its top card is the King.
    const Point stack = BasePosition(640, 2, 2);
    f.ClickAt(stack.x + 10, stack.y + 30);  // turn it
    QCOMPARE(f.form().Table().At(2, 2).FaceUp, true);
    QCOMPARE(f.form().ScoreCaption(), QStringLiteral("Score: 5"));
    f.ClickAt(stack.x + 10, stack.y + 30);  // pick the King up
    QVERIFY(f.form().Hand().Dragging);
    const Point court = BasePosition(640, 4, 1);
    f.ClickAt(court.x + 10, court.y + 10);  // onto the court cell: +5 - 10
    QCOMPARE(f.form().Table().At(4, 1).Base, (TCard{4, 13}));
    QCOMPARE(f.form().ScoreCaption(), QStringLiteral("Score: 0"));
    QCOMPARE(f.form().Table().At(2, 2).TopIndex, 2);
  }

  void dragRectangleFollowsThePointerUntilTheNextClick() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.MoveTo(300, 300);
    QVERIFY(!f.form().DragCentre());  // nothing held
    f.ClickAt(600, 5);  // the reserve's first card
    QVERIFY(f.form().Hand().Dragging);
    QVERIFY(!f.form().DragCentre());  // not shown until the pointer moves
    f.MoveTo(300, 400);
    QVERIFY(f.form().DragCentre().has_value());
    // The rectangle is centred on the pointer, so its centre has the x of the last move.
    QCOMPARE(f.form().DragCentre()->x, 300);
    // Over bare table the interior shows white and the frame the complement.
    QCOMPARE(PixelAt(f.client(), 300, 400), QColor(Qt::white));
    // The frame's left side runs 26 pixels from the centre. It inverts what lies under it: the
    // table's (0, 128, 0) becomes (255 - 0, 255 - 128, 255 - 0) = (255, 127, 255).
    QCOMPARE(PixelAt(f.client(), 300 - 26, 400), QColor(255, 127, 255));
    // A full redraw and the key "f" leave it in place, without a ghost.
    f.form().FormResize();
    QTest::keyClick(&f.client(), Qt::Key_F, Qt::NoModifier);
    QCOMPARE(PixelAt(f.client(), 300, 400), QColor(Qt::white));
    // The rectangle is laid on only when the picture is composed, so the table's own picture stays
    // green at a point where the composed one is white.
    QCOMPARE(QColor(f.client().Picture().pixel(300, 400)), QColor(0, 128, 0));  // the table itself
    f.ClickAt(20, 400);
    QVERIFY(!f.form().DragCentre());
    QCOMPARE(PixelAt(f.client(), 300, 400), QColor(0, 128, 0));
  }

  void dealingDropsTheHandAndItsRectangle() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.ClickAt(600, 5);
    // The pointer has to move first, because the rectangle does not show before that and its
    // removal by the deal could not be seen.
    f.MoveTo(200, 420);
    QVERIFY(f.form().DragCentre().has_value());
    f.form().Deal1->trigger();
    QVERIFY(!f.form().Hand().Dragging);
    QVERIFY(!f.form().DragCentre());
  }

  // F11 shows the window over the whole screen, and again gives it back as
  // it was (maximised or not); the menu item follows the window's state.
  void fullScreenComesAndGoesBackToTheWindowAsItWas() {
    ProgramFixture f;
    TForm1& form = f.form();
    form.showMaximized();
    // Window states change through events that arrive later, so these checks wait and retry
    // instead of reading the state at once.
    QTRY_VERIFY(form.isMaximized());
    form.FullScreen1->trigger();
    QTRY_VERIFY(form.isFullScreen());
    QVERIFY(form.FullScreen1->isChecked());
    form.FullScreen1->trigger();
    QTRY_VERIFY(!form.isFullScreen());
    // Leaving full screen must lead back to the maximised state the window had before, not to its
    // normal size.
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(!form.FullScreen1->isChecked());
    form.showFullScreen();  // as a window manager may make it
    QTRY_VERIFY(form.FullScreen1->isChecked());
  }

  void everyLeftClickCountsAndOtherButtonsDoNothing() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    const Point stack = BasePosition(640, 3, 3);
    f.ClickAt(stack.x + 10, stack.y + 30, Qt::RightButton);
    f.ClickAt(stack.x + 10, stack.y + 30, Qt::MiddleButton);
    QVERIFY(!f.form().Table().At(3, 3).FaceUp);
    // A fast double-click is two clicks: the first turns, the second picks up.
    f.DoubleClickAt(stack.x + 10, stack.y + 30);
    QVERIFY(f.form().Table().At(3, 3).FaceUp);
    // Qt delivers the second press of a fast pair as a double-click event, not as a press. Were
    // that event ignored, the card would be turned but not held.
    QVERIFY(f.form().Hand().Dragging);
  }

  void resizeRedrawsTheWholeTable() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.form().SetClientSize(800, 500);
    QTRY_COMPARE(f.client().width(), 800);
    const Point reserve = ReservePosition(800, 1);
    QCOMPARE(PixelAt(f.client(), reserve.x + 30, reserve.y + 10), QColor(Qt::white));
    // The reserve's place depends on the client width. Where its first card stood at 640 there
    // must now be bare table, with nothing left over from the earlier drawing.
    QCOMPARE(PixelAt(f.client(), ReservePosition(640, 1).x + 30, 12), QColor(0, 128, 0));
  }

  void handlerErrorsAreReportedAndPlayGoesOn() {
    ProgramFixture f;
    bool after = false;
    // Run catches what the handler throws, reports it through the dialogs and returns false. The
    // line after the throw is there to show that the rest of the handler is skipped.
    const bool finished = f.form().Dispatch().Run([&] {
      throw IoError(100);
      after = true;
    });
    QVERIFY(!finished);
    QVERIFY(!after);
    QCOMPARE(f.dialogs.Lines.back(), std::string("error \"Read beyond end of file.\""));
    // An error without a text of its own is reported by its number, unlike 100 above, which has
    // one.
    f.form().Dispatch().Run([] { throw IoError(32); });
    QCOMPARE(f.dialogs.Lines.back(), std::string("error \"I/O error 32.\""));
    f.form().Deal1->trigger();
    QCOMPARE(f.form().Table().ReserveCount, 16);
  }

  void aboutBoxIsLaidOutAndClosesWithEnter() {
    ProgramFixture f;
    TAboutBox& box = f.program->AboutBox;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Corvale"));
    QCOMPARE(box.size(), QSize(298, 213));
    QCOMPARE(box.OKButton->geometry(), QRect(111, 178, 77, 27));
    QCOMPARE(box.ProductName->text(), QStringLiteral("Corvale"));
    // The build's version, which the package's metadata names too.
    QCOMPARE(box.Version->text(), QStringLiteral("Version " CORVALE_VERSION));
    QFile metainfo(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/io.github.corvale.corvale.metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    // The match finds the first release element, so the current version has to stand first in the
    // metadata's list. If none is found the capture is empty and the comparison below fails.
    const QString release =
        QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\"")).match(QString::fromUtf8(metainfo.readAll())).captured(1);
    QCOMPARE(release, QStringLiteral(CORVALE_VERSION));
    QCOMPARE(box.ProgramIcon->pixmap().size(), QSize(32, 32));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The spy has to exist before the key is sent, as it counts only signals emitted after it was
    // made.
    QSignalSpy accepted(&box, &QDialog::accepted);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!box.isVisible());
    box.show();
    QVERIFY(box.close());  // the close command closes it too
    QVERIFY(!box.isVisible());
  }

  void highScoresDialogIsLaidOutAndCloses() {
    ProgramFixture f;
    TForm2& dialog = f.program->Form2;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("High Scores"));
    QCOMPARE(dialog.size(), QSize(273, 200));
    QCOMPARE(dialog.Memo1->geometry(), QRect(8, 8, 257, 145));
    QCOMPARE(dialog.Button1->geometry(), QRect(96, 160, 89, 33));
    QCOMPARE(dialog.Button1->text(), QStringLiteral("&Close"));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(0, 128, 128));
    QCOMPARE(dialog.Memo1->palette().color(QPalette::Text), QColor(192, 192, 192));
    QVERIFY(dialog.Memo1->isReadOnly());
    f.form().HighScores1->trigger();  // also before the first game
    QCOMPARE(f.dialogs.Lines.back(), std::string("dialog \"High Scores\""));
    QCOMPARE(dialog.Lines().size(), 10);
    QCOMPARE(dialog.Lines().front(), QStringLiteral("Knock Me Off!    0"));
    // Ten lines in the widget as well as in the list, so no line break may follow the last entry:
    // it would add an empty eleventh.
    QCOMPARE(dialog.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 10);
    dialog.show();
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }
};

}  // namespace corvale

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included below because a class with Q_OBJECT defined in a source file needs its generated code
// in that same file.
QTEST_MAIN(corvale::WindowsTest)
#include "windows_test.moc"
