// What a screen reader is told after each action, and the score the status
// line shows meanwhile.

#include <QAccessible>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "game/solver.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

using Dealt = OrderedGame;

}  // namespace

class SpeechTest : public QObject {
  Q_OBJECT

 private slots:
  // Every step of play in the words of the place names, with the score
  // where the step changed it; each said once.
  void eachActionIsToldWithTheScore() {
    Dealt g;
    Said said(g.f.form());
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
        {"f", [&] { g.Key(Qt::Key_F); }, "Every top card turned up. Score 80."},
        {"Undo", [&] { g.f.form().Undo1->trigger(); }, "Undone: Every top card turned up. Score 0."},
        {"Redo", [&] { g.f.form().Redo1->trigger(); }, "Redone: Every top card turned up. Score 80."},
        {"a click on an empty place", [&] { g.Click(Dealt::Grid(4, 4)); }, "Nothing to pick up."},
        {"a deal", [&] { g.f.dialogs.QueueInput(std::nullopt); g.f.form().Deal1->trigger(); }, "New deal."},
    };
    for (const auto& step : steps) {
      step.act();
      QCOMPARE(said.Take().join(QLatin1Char('|')), step.words);
    }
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
    for (const SolverMove& m : r.line) {
      const auto at = [](Place p) { return p.Col == kReserveColumn ? Dealt::Reserve(p.Row) : Dealt::Grid(p.Col, p.Row); };
      if (m.from.Col != kReserveColumn && w.table().At(m.from.Col, m.from.Row).IsStack &&
          !w.table().At(m.from.Col, m.from.Row).FaceUp)
        w.Click(at(m.from));
      w.Move(at(m.from), at(m.to));
    }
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

  // A game kept at a close comes back at the next start, and is told with
  // its score.
  void theResumedGameIsToldWithItsScore() {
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
    Said said(f.form());
    f.form().ResumeGame();
    QCOMPARE(f.form().Table().Score, 5);
    QCOMPARE(said.Take(), QStringList{QStringLiteral("Your last game, resumed. Score 5.")});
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
