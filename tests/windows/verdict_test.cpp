// The verdict of the table in play: checked after every change of the
// table, shown and heard once when the game can no longer be won, and Undo
// to Winnable back to the last table that can be.

#include <condition_variable>
#include <mutex>
#include <random>

#include <QAction>
#include <QLabel>
#include <QTest>

#include "game/deal.h"
#include "game/moves.h"
#include "game/solver.h"
#include "tests/game/random_play.h"
#include "tests/windows/program_fixture.h"
#include "windows/solver_worker.h"

namespace corvale {
namespace {

const QString kLost = QStringLiteral("This game can no longer be won");
const QString kDealLost = QStringLiteral("This deal cannot be won");

void Make(OrderedGame& g, const Play& play) {
  g.Click(OrderedGame::At(play.from));
  if (play.to) g.Click(OrderedGame::At(*play.to));
}

// A winnable deal, and a line of steps from it (chosen at random, checked
// by a search of every table) whose last step loses it.
struct LosingLine {
  TDeck deck;
  std::vector<Play> plays;
};

LosingLine FindLosingLine() {
  std::mt19937 pick(7);
  for (std::uint32_t seed = 1;; ++seed) {
    LosingLine line{SeedDeck(seed), {}};
    TableState t = DealForSeed(seed);
    if (!Solve(t).winnable) continue;
    for (int step = 0; step < 60; ++step) {
      const std::vector<Play> plays = Plays(t);
      if (plays.empty()) break;
      const Play play = plays[pick() % plays.size()];
      MakePlay(t, play);
      line.plays.push_back(play);
      if (!Solve(t).winnable) return line;
    }
  }
}

// A deal that no line wins.
TDeck LostDeck() {
  for (std::uint32_t seed = 1;; ++seed)
    if (!Solve(DealForSeed(seed)).winnable) return SeedDeck(seed);
}

void ShowVerdict(OrderedGame& g) {
  if (!g.f.form().ShowWhetherWinnable1->isChecked()) g.f.form().ShowWhetherWinnable1->trigger();
  QVERIFY(SettleSearches(g.f.form()));
}

}  // namespace

class VerdictTest : public QObject {
  Q_OBJECT

 private slots:
  // The message comes with the step that loses the game, is heard once
  // after that step's words, and stays (unheard again) at the steps after
  // it; Undo to Winnable goes back to the table before the losing step, and
  // one Redo makes every step it took back again.
  void theVerdictTurnsAtTheLosingStepAndUndoToWinnableGoesBackJustBeforeIt() {
    const LosingLine line = FindLosingLine();
    OrderedGame g(line.deck);
    TForm1& form = g.f.form();
    ShowVerdict(g);
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Winnable);
    QVERIFY(!form.UndoToWinnable1->isEnabled());  // nothing to undo
    QStringList said;
    form.Speech().Flush();
    form.Speech().SetListener([&](const QString& words) { said << words; });
    TableState beforeLoss;
    for (std::size_t i = 0; i < line.plays.size(); ++i) {
      const bool last = i + 1 == line.plays.size();
      if (last) beforeLoss = g.table();
      Make(g, line.plays[i]);
      QVERIFY(SettleSearches(form));
      QCOMPARE(form.TableVerdict(), last ? TForm1::Verdict::Lost : TForm1::Verdict::Winnable);
      QCOMPARE(form.MessageCaption(), last ? kLost : QString());
      QCOMPARE(form.UndoToWinnable1->isEnabled(), last);
    }
    form.Speech().Flush();
    QVERIFY(said.last().endsWith(kLost));
    QVERIFY(!said.last().startsWith(kLost));  // the step's own words come first
    QCOMPARE(said.join('|').count(kLost), 1);

    // Two more steps (when there are any): still lost, known without a
    // search, not heard again.
    const std::uint64_t searches = form.Searches().Started();
    std::size_t after = 0;
    for (; after < 2; ++after) {
      const std::vector<Play> plays = Plays(g.table());
      if (plays.empty()) break;
      const std::size_t undoBefore = g.undo();
      Make(g, plays.front());
      if (g.undo() == undoBefore) break;  // a won game would deal anew; not one of a lost table
      QVERIFY(SettleSearches(form));
      QCOMPARE(form.MessageCaption(), kLost);
    }
    QCOMPARE(form.Searches().Started(), searches);
    form.Speech().Flush();
    QCOMPARE(said.join('|').count(kLost), 1);

    const TableState lostAt = g.table();
    const std::size_t steps = g.undo();
    form.UndoToWinnable1->trigger();
    QVERIFY(SettleSearches(form));
    QVERIFY(SameCards(g.table(), beforeLoss));
    QCOMPARE(g.undo(), steps - 1 - after);
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Winnable);
    // What it did stands beside the verdict while that table does.
    const std::size_t back = steps - g.undo();
    QCOMPARE(form.MessageCaption(), QStringLiteral("Took back %1 %2.").arg(back).arg(back == 1 ? "step" : "steps"));
    QVERIFY(!form.UndoToWinnable1->isEnabled());
    form.Speech().Flush();
    // Said once: how far it went back, then each step, each where its card went.
    const QString took = QStringLiteral("Took back %1 %2.").arg(back).arg(back == 1 ? "step" : "steps");
    QVERIFY2(said.last().startsWith(took + QStringLiteral(" Undone: the ")), qPrintable(said.last()));
    QCOMPARE(said.last().count(QStringLiteral("Undone: ")), static_cast<int>(back));
    QCOMPARE(said.join('|').count(took), 1);

    form.Redo1->trigger();
    QVERIFY(SettleSearches(form));
    QVERIFY(SameTable(g.table(), lostAt));
    QCOMPARE(g.undo(), steps);
    QCOMPARE(form.MessageCaption(), kLost);  // known: no search, at once
    form.Speech().SetListener({});
  }

  // A deal that cannot be won says so at once, in the deal's words (it
  // never could be won); with nothing to undo the command is disabled, and
  // after a step it finds no earlier table.
  void aDealLostFromTheStartSaysSo() {
    OrderedGame g(LostDeck());
    TForm1& form = g.f.form();
    ShowVerdict(g);
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Lost);
    QCOMPARE(form.MessageCaption(), kDealLost);
    QVERIFY(!form.UndoToWinnable1->isEnabled());
    // A lost table's hint is its message at once, with no search.
    const std::uint64_t searches = form.Searches().Started();
    form.Hint1->trigger();
    QCOMPARE(g.f.dialogs.Lines.size(), std::size_t{1});
    QCOMPARE(g.f.dialogs.Lines.front(), std::string("message \"This deal cannot be won.\""));
    QCOMPARE(form.Searches().Started(), searches);

    Make(g, Plays(g.table()).front());
    QVERIFY(SettleSearches(form));
    QVERIFY(form.UndoToWinnable1->isEnabled());
    const TableState at = g.table();
    form.UndoToWinnable1->trigger();
    QVERIFY(SettleSearches(form));
    QVERIFY(SameTable(g.table(), at));
    QCOMPARE(form.MessageCaption(), QStringLiteral("No earlier table of this game can be won"));
    // The answer goes with its table.
    form.Undo1->trigger();
    QVERIFY(SettleSearches(form));
    QCOMPARE(form.MessageCaption(), kDealLost);
  }

  // Off, nothing is checked or shown; Undo to Winnable still answers, by
  // searches of its own.
  void offNoCheckRuns() {
    const LosingLine line = FindLosingLine();
    OrderedGame g(line.deck);
    TForm1& form = g.f.form();
    QVERIFY(!form.ShowsWhetherWinnable());
    for (const Play& play : line.plays) Make(g, play);
    QVERIFY(SettleSearches(form));
    QCOMPARE(form.Searches().Started(), std::uint64_t{0});
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Unknown);
    QCOMPARE(form.MessageCaption(), QString());
    QVERIFY(form.UndoToWinnable1->isEnabled());
    form.UndoToWinnable1->trigger();
    QVERIFY(SettleSearches(form));
    QCOMPARE(g.undo(), line.plays.size() - 1);
    QCOMPARE(form.MessageCaption(), QStringLiteral("Took back 1 step."));
    // On a winnable table it says so, and takes nothing back.
    form.UndoToWinnable1->trigger();
    QVERIFY(SettleSearches(form));
    QCOMPARE(g.undo(), line.plays.size() - 1);
    QCOMPARE(form.MessageCaption(), QStringLiteral("This game can still be won as it stands"));
  }

  // A check goes on through events that leave the table as it is, a hint
  // asked meanwhile takes its answer, and a change of the table cancels it
  // for a check of the new table; the close leaves nothing running.
  void aCheckIsCancelledOnlyByAChangeOfTheTable() {
    OrderedGame g;
    TForm1& form = g.f.form();
    SolveGate gate;
    form.Searches().SetSolve(gate.Solve());
    form.ShowWhetherWinnable1->trigger();
    QVERIFY(gate.WaitEntered(1));
    QVERIFY(form.Searches().Running());
    g.Key(Qt::Key_Left);  // shows the cursor
    g.Key(Qt::Key_Right);
    g.Click(OrderedGame::Reserve(1));  // a pick-up
    g.Click(OrderedGame::Reserve(1));  // dropped back
    form.Hint1->trigger();
    QVERIFY(form.Searches().Running());
    QCOMPARE(gate.entered, 1);
    QVERIFY(!gate.cancelled);
    // The table changes: the check of the old one goes, one of the new starts.
    g.Click(OrderedGame::Grid(2, 2));
    QVERIFY(gate.WaitEntered(2));
    QVERIFY(gate.cancelled);
    QVERIFY(SameCards(form.Searches().Searching(), g.table()));
    QVERIFY(!form.Waiting());  // the hint was given up by the click
    // A hint asked now is answered by this check, with no search of its own.
    form.Hint1->trigger();
    QVERIFY(form.Waiting());
    gate.Open();
    QVERIFY(SettleSearches(form));
    QCOMPARE(gate.entered, 2);
    QVERIFY(form.ShownHint().has_value());
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Winnable);
    // Undo to Winnable's searches are cancelled by any event.
    gate.open = false;
    gate.cancelled = false;
    g.Click(OrderedGame::Grid(2, 2));  // picked up
    g.Click(OrderedGame::Grid(1, 2));  // on the build pile: a new check
    QVERIFY(gate.WaitEntered(3));
    form.UndoToWinnable1->trigger();  // asks of the table in play: the same check
    QVERIFY(form.Waiting());
    QCOMPARE(gate.entered, 3);
    g.Key(Qt::Key_Left);
    QVERIFY(!form.Waiting());
    QVERIFY(form.Searches().Running());  // the check of the table goes on
    QVERIFY(form.close());
    QVERIFY(!form.Searches().Running());
    QVERIFY(gate.cancelled);
  }

  // A result already on its way back to the event thread when another
  // search begins is never taken: only the later search answers.
  void aStaleAnswerOfTheWorkerIsDropped() {
    SolverWorker worker;
    std::mutex mutex;
    std::condition_variable changed;
    int sent = 0;
    worker.SetSentHook([&] {
      const std::lock_guard<std::mutex> hold(mutex);
      ++sent;
      changed.notify_all();
    });
    int first = 0, second = 0;
    worker.Start(DealForSeed(1), [&](const SolveResult&) { ++first; });
    {
      std::unique_lock<std::mutex> hold(mutex);
      QVERIFY(changed.wait_for(hold, std::chrono::seconds(60), [&] { return sent == 1; }));
    }
    worker.Start(DealForSeed(2), [&](const SolveResult&) { ++second; });
    QVERIFY(WaitUntil([&] { return second == 1; }));
    QCOMPARE(first, 0);
    QVERIFY(!worker.Running());
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::VerdictTest)
#include "verdict_test.moc"
