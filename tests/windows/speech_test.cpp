// What a screen reader is told after each action, and the score the status
// line shows meanwhile.

#include <QAccessible>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "display/names.h"
#include "game/solver.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

using Dealt = OrderedGame;

}  // namespace

class SpeechTest : public QObject {
  Q_OBJECT

 private slots:
  // What a key or a click that changed nothing says is seen too: in the
  // status line's message until the next event, and not said twice.
  void anAnswerThatChangedNothingStandsInTheStatusLine() {
    Dealt g;
    Said said(g.f.form());
    QTest::keyClick(&g.f.client(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(g.f.form().MessageCaption(), QStringLiteral("Nothing to undo."));
    QCOMPARE(said.Take(), QStringList{"Nothing to undo."});
    g.f.form().ShowWhetherWinnable1->trigger();  // the next event: the answer goes
    QCOMPARE(g.f.form().MessageCaption(), QString());
    g.f.ClickAt(OrderedGame::Grid(1, 3).x, OrderedGame::Grid(1, 3).y);  // an empty build pile
    QCOMPARE(g.f.form().MessageCaption(), QStringLiteral("Nothing to pick up."));
    g.Key(Qt::Key_Escape);
    QCOMPARE(g.f.form().MessageCaption(), QStringLiteral("No card is held."));
    said.Take();
  }

  // Every step of play in the words of the place names, with the score
  // where the step changed it; each said once.
  void eachActionIsToldWithTheScore() {
    Dealt g;
    Said said(g.f.form());
    // What f turns up, place by place in reading order.
    const QString kTurned = QStringLiteral(
        "Turned up: Queen of diamonds, stack, column 2, row 2; 8 of clubs, stack, column 3, row 2; 7 of diamonds, "
        "stack, column 2, row 3; 2 of clubs, stack, column 3, row 3; Ace of diamonds, stack, column 2, row 4; "
        "9 of hearts, stack, column 3, row 4.");
    const struct {
      const char* what;
      std::function<void()> act;
      QString words;
    } steps[] = {
        {"a turn", [&] { g.Click(Dealt::Grid(2, 2)); }, "King of diamonds turned up. Score 5."},
        {"a pick-up", [&] { g.Click(Dealt::Grid(2, 2)); }, "Picked up King of diamonds, stack, column 2, row 2."},
        {"a put-down", [&] { g.Click(Dealt::Grid(1, 2)); },
         "King of diamonds on build pile, column 1, row 2. Score 10."},
        {"a pick-up from the reserve", [&] { g.Click(Dealt::Reserve(1)); },
         "Picked up Ace of spades, reserve card 1 of 16."},
        {"a refusal", [&] { g.Click(Dealt::Grid(3, 2)); },
         "The stack at column 3, row 2 does not take the Ace of spades. Dropped."},
        {"Escape", [&] { g.Click(Dealt::Reserve(11)); g.Key(Qt::Key_Escape); }, "Picked up Jack of spades, reserve card 11 of 16.|Dropped."},
        {"a charged put-down on a court cell", [&] { g.Move(Dealt::Reserve(13), Dealt::Grid(1, 1)); },
         "Picked up King of spades, reserve card 13 of 16.|King of spades on court cell, left. Charged 10. Score 0."},
        {"a charged refusal", [&] { g.Move(Dealt::Reserve(11), Dealt::Grid(1, 1)); },
         "Picked up Jack of spades, reserve card 11 of 15.|The left court cell does not take the Jack of spades. Dropped. "
         "Charged 10. Score 0."},
        {"a drop at no cost on the reserve", [&] { g.Move(Dealt::Reserve(2), Dealt::Reserve(3)); },
         "Picked up 2 of spades, reserve card 2 of 15.|Dropped."},
        {"f", [&] { g.Key(Qt::Key_F); }, kTurned + " Score 80."},
        {"Undo", [&] { g.f.form().Undo1->trigger(); }, "Undone: the cards f turned up face down again. Score 0."},
        {"Redo", [&] { g.f.form().Redo1->trigger(); }, "Redone: " + kTurned + " Score 80."},
        {"f with nothing face down", [&] { g.Key(Qt::Key_F); }, "Nothing turned up. Score 160."},
        {"a click on an empty place", [&] { g.Click(Dealt::Grid(4, 4)); }, "Nothing to pick up."},
        {"a deal", [&] { g.f.dialogs.QueueInput(std::nullopt); g.f.form().Deal1->trigger(); }, "New deal."},
    };
    for (const auto& step : steps) {
      step.act();
      QCOMPARE(said.Take().join(QLatin1Char('|')), step.words);
    }
  }

  // Every key How to Play lists is answered when it has nothing to do, and
  // the answer changes nothing a player sees: Escape with nothing held,
  // the shortcuts of disabled commands, Restart on a fresh deal, an arrow
  // at the table's edge; i, r and t tell the state, the reserve and the
  // table. Keys How to Play does not list stay silent.
  void aKeyWithNothingToDoSaysWhy() {
    Dealt g;
    TForm1& form = g.f.form();
    ClientArea& area = g.f.client();
    Said said(form);
    const QImage picture = area.Shown();
    const TableState table = g.table();
    const struct {
      const char* what;
      std::function<void()> press;
      QString words;
    } keys[] = {
        {"Escape", [&] { g.Key(Qt::Key_Escape); }, "No card is held."},
        {"Ctrl+Z", [&] { QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier); }, "Nothing to undo."},
        {"Ctrl+Shift+Z", [&] { QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
         "Nothing to redo."},
        {"Ctrl+Shift+H", [&] { QTest::keyClick(&area, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier); },
         "Nothing to undo."},
        {"F5", [&] { QTest::keyClick(&area, Qt::Key_F5); }, "Nothing to restart: the table is as it was dealt."},
        {"i", [&] { QTest::keyClick(&area, Qt::Key_I); },
         "Score 0, best 0. No card is held. A deal with no number."},
        {"r", [&] { QTest::keyClick(&area, Qt::Key_R); }, QString::fromStdString(ReserveWords(table))},
        {"t", [&] { QTest::keyClick(&area, Qt::Key_T); },
         QString::fromStdString(TableWords(table, THand{}, true))},
        {"a key How to Play does not list", [&] { QTest::keyClick(&area, Qt::Key_Q); }, QString()},
        {"an arrow that shows the cursor", [&] { g.Key(Qt::Key_Up); }, QString()},
    };
    for (const auto& key : keys) {
      key.press();
      QCOMPARE(said.Take().join(QLatin1Char('|')), key.words);
    }
    // At the table's edge: the cursor (on (2,2)) goes up to the no place's
    // row, which it skips: up from row 2 of the middle column is the edge.
    const struct {
      Qt::Key key;
      QString words;
    } edges[] = {{Qt::Key_Up, "No place further up."},
                 {Qt::Key_Left, QString()},
                 {Qt::Key_Left, "No place further left."},
                 {Qt::Key_Down, QString()},
                 {Qt::Key_Down, QString()},
                 {Qt::Key_Down, "No place further down."}};
    for (const auto& edge : edges) {
      g.Key(edge.key);
      const QStringList words = said.Take();
      if (edge.words.isEmpty()) {
        QVERIFY2(words.join(' ').indexOf(QStringLiteral("No place")) < 0, qPrintable(words.join('|')));
      } else {
        QCOMPARE(words.join(QLatin1Char('|')), edge.words);
      }
    }
    QVERIFY(g.table().Arena == table.Arena && g.table().Deck == table.Deck);
    QCOMPARE(g.undo(), std::size_t{0});
    // Nothing new on the screen but the cursor's ring.
    area.SetMarks({});
    QCOMPARE(area.Shown(), picture);
  }

  // Undo to Winnable on a table known to be winnable (the command is
  // disabled then) answers that it can be won as it stands; asked while
  // the verdict is not shown, its search answers the same, each time.
  void undoToWinnableOnAWinnableTableSaysSo() {
    OrderedGame g(SeedDeck(1));
    TForm1& form = g.f.form();
    Said said(form);
    g.Click(OrderedGame::Grid(2, 2));  // a step: something to undo
    form.ShowWhetherWinnable1->trigger();
    QVERIFY(SettleSearches(form));
    QVERIFY(!form.UndoToWinnable1->isEnabled());
    said.Take();
    QTest::keyClick(&g.f.client(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(said.Take(), QStringList{"This game can still be won as it stands."});
    form.ShowWhetherWinnable1->trigger();
    said.Take();
    for (int ask = 0; ask < 2; ++ask) {
      form.UndoToWinnable1->trigger();
      QVERIFY(SettleSearches(form));
      QCOMPARE(said.Take(), QStringList{"This game can still be won as it stands."});
    }
    QCOMPARE(g.undo(), std::size_t{1});
  }

  // A hint moves the cursor to its card without a focus event (a reader
  // would read the place first, and the hint's words after it): the words,
  // which name the place, are all that is heard; the next arrow moves on
  // from there as ever.
  void aHintIsHeardAtOnceNotThePlaceFirst() {
    OrderedGame g(SeedDeck(1));
    // The table has the focus, and has told it (a focus-in tells it a
    // moment later).
    g.f.form().activateWindow();
    QTRY_VERIFY(g.f.client().hasFocus());
    QCoreApplication::processEvents();
    Said said(g.f.form());
    g.Key(Qt::Key_Down);  // shows the cursor
    said.Take();
    std::vector<QAccessible::Event> told;
    g.f.client().SetAccessibleListener([&](QAccessible::Event e, int) { told.push_back(e); });
    g.f.form().Hint1->trigger();
    QVERIFY(SettleSearches(g.f.form()));
    const QStringList words = said.Take();
    QCOMPARE(words.size(), 1);
    QVERIFY2(words[0].startsWith(QStringLiteral("Hint: ")), qPrintable(words[0]));
    QVERIFY(std::find(told.begin(), told.end(), QAccessible::Focus) == told.end());
    told.clear();
    g.Key(Qt::Key_Down);
    g.Key(Qt::Key_Up);
    QVERIFY(std::find(told.begin(), told.end(), QAccessible::Focus) != told.end());
    g.f.client().SetAccessibleListener({});
  }

  // A hint asked while a card is held drops it, and says so before the hint.
  void aHintWhileHoldingSaysDroppedFirst() {
    OrderedGame g(SeedDeck(1));
    Said said(g.f.form());
    g.Click(OrderedGame::Reserve(1));
    said.Take();
    g.f.form().Hint1->trigger();
    QVERIFY(SettleSearches(g.f.form()));
    const QStringList words = said.Take();
    QCOMPARE(words.size(), 1);
    QVERIFY2(words[0].startsWith(QStringLiteral("Dropped. Hint: ")), qPrintable(words[0]));
    QVERIFY(!g.f.form().Hand().Dragging);
  }

  // The win is told: the winning click's words, then that the game is won,
  // before the box that reports it.
  void theWinningMoveIsToldThenTheWinThenTheBox() {
    OrderedGame w(SeedDeck(1));
    std::vector<std::string> heard;  // speech and boxes, in the order they came
    w.f.dialogs.Log = [&](const std::string& line) { heard.push_back(line); };
    w.f.form().Speech().SetListener([&](const QString& words) { heard.push_back("said " + words.toStdString()); });
    const SolveResult r = Solve(w.table());
    QVERIFY(r.winnable);
    for (const SolverMove& m : r.line) w.Play(m);
    w.f.form().Speech().SetListener({});
    const auto box = std::find_if(heard.begin(), heard.end(), [](const std::string& l) { return l.rfind("message \"Good job!", 0) == 0; });
    QVERIFY(box != heard.end() && box != heard.begin());
    const std::string before = *(box - 1);
    QVERIFY2(before.starts_with("said ") && before.ends_with(". The game is won."), before.c_str());
    QVERIFY2(before.find(" on ") != std::string::npos || before.find("completed.") != std::string::npos, before.c_str());
    // Told once: a reader would otherwise say the win twice over the box.
    QCOMPARE(std::count_if(heard.begin(), heard.end(), [](const std::string& l) { return l.ends_with("The game is won."); }), 1);
  }

  // A run from Ace to King is told as completed; Undo after several steps
  // at once says how many.
  void aCompletedRunIsTold() {
    Dealt g;
    for (int card = 1; card <= 12; ++card) g.Move(Dealt::Reserve(1), Dealt::Grid(1, 2));
    Said said(g.f.form());
    g.Move(Dealt::Reserve(1), Dealt::Grid(1, 2));
    QCOMPARE(said.Take(), (QStringList{"Picked up King of spades, reserve card 1 of 4.",
                                       "Ace to King of spades completed. Score 30."}));
  }

  // The caption is always the running score: after f and a deal at once,
  // and while the end of a won game is reported, the score it reports.
  void theStatusLineAlwaysShowsTheRunningScore() {
    Dealt g;
    g.Key(Qt::Key_F);
    QCOMPARE(g.f.form().ScoreCaption(), QStringLiteral("Score: 80"));
    QStringList captions;
    g.f.dialogs.Log = [&](const std::string& line) {
      g.f.dialogs.Lines.push_back(line);
      captions << g.f.form().ScoreCaption();
    };
    g.f.dialogs.QueueInput(std::nullopt);
    g.f.form().Deal1->trigger();
    QCOMPARE(captions.first(), QStringLiteral("Score: 80"));  // the message reports 80
    QCOMPARE(g.f.form().ScoreCaption(), QStringLiteral("Score: 0"));

    // A won game: its last click's move scores first, then the message.
    // The first game's dialogs may still log (its save's report comes
    // when it comes), so the won game's captions are a list of their own.
    OrderedGame w(SeedDeck(1));
    QStringList wonCaptions;
    w.f.dialogs.Log = [&](const std::string& line) {
      w.f.dialogs.Lines.push_back(line);
      wonCaptions << w.f.form().ScoreCaption();
    };
    const SolveResult r = Solve(w.table());
    QVERIFY(r.winnable);
    for (const SolverMove& m : r.line) w.Play(m);
    const std::string message = w.f.dialogs.Lines.front();
    QVERIFY(message.rfind("message \"Good job!  You scored ", 0) == 0);
    const QString reported =
        QRegularExpression(QStringLiteral("You scored (-?\\d+)\\.")).match(QString::fromStdString(message)).captured(1);
    QVERIFY(!reported.isEmpty());
    QCOMPARE(wonCaptions.first(), QStringLiteral("Score: ") + reported);
    QCOMPARE(w.f.form().ScoreCaption(), QStringLiteral("Score: 0"));
  }

  // Only the last of several quick announcements would be heard if each
  // went alone: what an action says waits a moment and joins what comes
  // with it, and the next input sends it before it is handled.
  void wordsOfOneEventAreOneUtteranceAndGoBeforeTheNext() {
    Dealt g;
    Said said(g.f.form());
    g.Click(Dealt::Grid(2, 2));
    QVERIFY(g.f.form().Speech().Waiting());
    g.f.form().Speech().Say(QStringLiteral("More."));
    g.Click(Dealt::Grid(2, 2));  // the click's press sends what waits first
    QCOMPARE(said.Take(), (QStringList{"King of diamonds turned up. Score 5. More.",
                                       "Picked up King of diamonds, stack, column 2, row 2."}));
    // Unasked, it goes out by itself a moment later.
    g.Click(Dealt::Grid(1, 2));
    QTRY_VERIFY(!g.f.form().Speech().Waiting());
  }

  // The announcer is a notification inside the status bar, with no place on
  // the screen, named by what it said.
  void theAnnouncerIsANotificationOfTheStatusLine() {
    Dealt g;
    Said said(g.f.form());
    g.Click(Dealt::Grid(2, 2));
    said.Take();
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(g.f.form().Panel1);
    QAccessibleInterface* speaker = g.f.form().Speech().Interface();
    QCOMPARE(speaker->role(), QAccessible::Notification);
    QCOMPARE(speaker->parent(), status);
    QCOMPARE(status->child(status->indexOfChild(speaker)), speaker);
    QCOMPARE(speaker->text(QAccessible::Name), QStringLiteral("King of diamonds turned up. Score 5."));
    QVERIFY(speaker->rect().isEmpty());
  }

  // A reader asks an event's object for its name when it comes to the
  // event: an announcement sent a moment after another leaves the earlier
  // one's words on the object of the earlier event, and the status line
  // shows the newer.
  void anAnnouncementAtOnceAfterAnotherKeepsTheFirstsWords() {
    Dealt g;
    g.Click(Dealt::Grid(2, 2));
    g.f.form().Speech().Flush();
    QAccessibleInterface* first = g.f.form().Speech().Interface();  // the object its events name
    g.Click(Dealt::Grid(3, 2));
    g.f.form().Speech().Flush();
    QAccessibleInterface* second = g.f.form().Speech().Interface();
    QVERIFY(first != second);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("King of diamonds turned up. Score 5."));
    QVERIFY(second->text(QAccessible::Name).endsWith(QStringLiteral("Score 10.")));
    QCOMPARE(first->role(), QAccessible::Notification);
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(g.f.form().Panel1);
    QCOMPARE(status->child(status->indexOfChild(second)), second);
  }

  // A checkable command of a menu says whether it is checked; the menus
  // keep every command in order.
  void aCheckableCommandTellsItsState() {
    Dealt g;
    QMenu* menu = g.f.form().Move1;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(g.f.form().WinnableDealsOnly1);
    QCOMPARE(item->role(), QAccessible::CheckBox);
    QCOMPARE(item->parent(), list);
    QCOMPARE(list->child(list->indexOfChild(item)), item);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Winnable Deals Only"));
    QVERIFY(item->state().checkable);
    QVERIFY(!item->state().checked);
    g.f.form().WinnableDealsOnly1->trigger();
    QVERIFY(item->state().checked);
    QAccessibleInterface* undo = QAccessible::queryAccessibleInterface(g.f.form().Undo1);
    QCOMPARE(undo->role(), QAccessible::MenuItem);
    QCOMPARE(undo->text(QAccessible::Accelerator), QKeySequence(QStringLiteral("Ctrl+Z")).toString(QKeySequence::NativeText));
    QCOMPARE(list->childCount(), static_cast<int>(menu->actions().size()));
  }

  // A game kept at a close comes back at the next start, told with its
  // score first: in the table's name, which a reader reads as the window
  // gets the focus (before the table's instructions); a key pressed before
  // a reader can have said them says them first, with the place the key
  // went to in the same words (no focus event to cut them short); a key
  // pressed later does not say them again.
  void theResumedGameIsToldFirstAndNoKeyLosesIt() {
    for (const bool quick : {true, false}) {
      SteppedClock clock;
      ProgramFixture f;
      f.form().KeepGames();
      f.form().Deal1->trigger();
      f.QueueDeck(OrderedDeck());
      f.dialogs.QueueInput(std::nullopt);
      f.form().Deal1->trigger();
      f.ClickAt(Dealt::Grid(2, 2).x, Dealt::Grid(2, 2).y);  // turned: score 5
      f.WaitForSaves();
      f.program.reset();  // a kill would leave the same
      f.program = std::make_unique<Program>(f.dialogs, f.random);
      f.client().SetClock(&clock);
      Said said(f.form());
      std::vector<QAccessible::Event> told;
      f.client().SetAccessibleListener([&](QAccessible::Event e, int) { told.push_back(e); });
      f.form().ResumeGame();
      QCOMPARE(f.form().Table().Score, 5);
      f.form().show();
      QVERIFY(QTest::qWaitForWindowActive(&f.form()));
      QCOMPARE(f.client().accessibleName(), QStringLiteral("Your last game, resumed. Score 5. Card table"));
      QCOMPARE(said.Take(), QStringList{});
      if (!quick) clock.Advance(6000);
      told.clear();
      QTest::keyClick(&f.client(), Qt::Key_Right);  // shows the cursor on (2,2)
      const QString place = QStringLiteral("King of diamonds face up, 5 more below, stack, column 2, row 2.");
      if (quick) {
        QCOMPARE(said.Take(), QStringList{QStringLiteral("Your last game, resumed. Score 5. ") + place});
        QVERIFY(std::find(told.begin(), told.end(), QAccessible::Focus) == told.end());
      } else {
        QCOMPARE(said.Take(), QStringList{});
        QVERIFY(std::find(told.begin(), told.end(), QAccessible::Focus) != told.end());
      }
      QCOMPARE(f.client().accessibleName(), QStringLiteral("Card table"));
      f.client().SetAccessibleListener({});
      f.client().SetClock(nullptr);
    }
  }

  // Reset in the Statistics dialog, once the player agreed, is told; a no
  // changes nothing and says nothing.
  void aResetOfTheStatisticsIsTold() {
    Dealt g;
    Said said(g.f.form());
    g.f.dialogs.QueueYesNo(false);
    g.f.form().ResetStatistics();
    QVERIFY(said.Take().isEmpty());
    QVERIFY(g.f.form().Record().empty());
    g.f.dialogs.QueueYesNo(true);
    g.f.form().ResetStatistics();
    QCOMPARE(said.Take(), QStringList{QStringLiteral("The statistics are reset.")});
    QCOMPARE(g.f.form().Record().size(), std::size_t{1});
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::SpeechTest)
#include "speech_test.moc"
