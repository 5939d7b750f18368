// What is known of which tables can be won, without a window or a search:
// the answers are scripted, so each rule shows by itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/deal.h"
#include "game/verdicts.h"
#include "tests/game/random_play.h"

namespace corvale {
namespace {

SolveResult Answer(bool winnable, std::vector<SolverMove> line = {}) {
  SolveResult r;
  r.winnable = winnable;
  r.line = std::move(line);
  return r;
}

void Make(Game& game, const Play& play) {
  game.Click(play.from);
  if (play.to) game.Click(*play.to);
}

// A game dealt from seed 1 with `steps` steps of play made in it, each to
// a table not met before in the game (the first such play the rules offer,
// so the run is the same every time).
Game Played(int steps) {
  const TableState dealt = DealForSeed(1);
  Game game;
  game.Deal(dealt, 7);
  std::vector<TableState> seen{dealt};
  for (int i = 0; i < steps; ++i) {
    for (const Play& play : Plays(game.Table())) {
      TableState t = game.Table();
      MakePlay(t, play);
      if (std::any_of(seen.begin(), seen.end(), [&](const TableState& s) { return SameCards(s, t); })) continue;
      Make(game, play);
      seen.push_back(game.Table());
      break;
    }
  }
  return game;
}

// Answers every search Undo to Winnable asks for until it ends: a table k
// steps back is winnable when `winnable(k)`. Returns the k asked, in turn.
std::vector<long long> RunUndoToWinnable(Verdicts& v, const Game& game, const std::function<bool(long long)>& winnable,
                                         Verdicts::UndoProgress& last) {
  std::vector<long long> asked;
  for (;;) {
    last = v.StepUndoToWinnable(game);
    if (!last.search) return asked;
    long long k = -1;
    for (std::size_t back = 0; back <= game.UndoHistory().size(); ++back)
      if (k < 0 && SameCards(EarlierTable(game, back), *last.search)) k = static_cast<long long>(back);
    EXPECT_GE(k, 0) << "the search is of no table of the game";
    if (k < 0 || asked.size() > 64) return asked;
    asked.push_back(k);
    v.Remember(*last.search, Answer(winnable(k)));
  }
}

TEST(Verdicts, ATableReachedFromALostOneIsLostWithoutASearch) {
  Game game = Played(0);
  Verdicts v;
  EXPECT_EQ(v.Of(game), Verdicts::Verdict::Unknown);
  v.Remember(game.Table(), Answer(false));
  EXPECT_EQ(v.Of(game), Verdicts::Verdict::Lost);
  for (int i = 0; i < 3; ++i) {
    Make(game, Plays(game.Table()).front());
    EXPECT_EQ(v.Of(game), Verdicts::Verdict::Unknown);  // not until followed
    v.FollowLostTables(game);
    EXPECT_EQ(v.Of(game), Verdicts::Verdict::Lost) << "step " << i;
    EXPECT_FALSE(v.SearchOfPlay(game, true)) << "a lost table needs no search";
  }
}

TEST(Verdicts, AWinnableTableSaysNothingOfTheTablesAfterIt) {
  Game game = Played(0);
  Verdicts v;
  v.Remember(game.Table(), Answer(true));
  Make(game, Plays(game.Table()).front());
  v.FollowLostTables(game);
  EXPECT_EQ(v.Of(game), Verdicts::Verdict::Unknown);
  EXPECT_TRUE(v.SearchOfPlay(game, true));
}

TEST(Verdicts, ARestartBreaksTheChainOfLostTables) {
  // The verdict turned on after a loss: the table before the restart is
  // known lost, but the restart is no move of the rules, so nothing after
  // it is lost by that.
  Game game = Played(2);
  Verdicts v;
  v.Remember(game.Table(), Answer(false));
  ASSERT_TRUE(game.Restart());
  Make(game, Plays(game.Table()).front());
  v.FollowLostTables(game);
  EXPECT_EQ(v.Of(game), Verdicts::Verdict::Unknown);
}

TEST(Verdicts, UndoToWinnableDoublesThenHalvesToTheFewestSteps) {
  const Game game = Played(20);
  ASSERT_EQ(game.UndoHistory().size(), 20u);
  struct Case {
    long long fewest;                // the fewest steps back to a winnable table
    std::vector<long long> asked;    // the tables asked, in turn
  };
  const Case cases[] = {
      {1, {0, 1}},
      {3, {0, 1, 2, 4, 3}},
      {5, {0, 1, 2, 4, 8, 6, 5}},
      {13, {0, 1, 2, 4, 8, 16, 12, 14, 13}},
      {20, {0, 1, 2, 4, 8, 16, 20, 18, 19}},
  };
  for (const Case& c : cases) {
    Verdicts v;
    v.AskUndoToWinnable(game);
    EXPECT_TRUE(v.Waiting());
    Verdicts::UndoProgress last;
    EXPECT_EQ(RunUndoToWinnable(v, game, [&](long long k) { return k >= c.fewest; }, last), c.asked)
        << "fewest " << c.fewest;
    ASSERT_TRUE(last.undo) << "fewest " << c.fewest;
    EXPECT_EQ(*last.undo, static_cast<std::size_t>(c.fewest));
    EXPECT_FALSE(v.Waiting());
    // Once the steps are taken back, their note stands with that table.
    Game undone = game;
    undone.UndoSteps(*last.undo);
    const std::string note = "Took back " + std::to_string(c.fewest) + (c.fewest == 1 ? " step." : " steps.");
    EXPECT_EQ(v.Message(undone, true), note);
    EXPECT_EQ(v.Message(game, true), Verdicts::kLostText) << "the table in play was found lost on the way";
    EXPECT_EQ(v.Message(undone, true), "") << "a note once gone does not come back";
  }
}

TEST(Verdicts, UndoToWinnableSaysWhenNothingIsToBeUndoneAndTheNoteStandsWithItsTable) {
  Game game = Played(6);
  for (const bool winnableNow : {true, false}) {
    Verdicts v;
    v.AskUndoToWinnable(game);
    Verdicts::UndoProgress last;
    RunUndoToWinnable(v, game, [&](long long) { return winnableNow; }, last);
    EXPECT_FALSE(last.undo);
    const std::string note =
        winnableNow ? "This game can still be won as it stands" : "No earlier table of this game can be won";
    EXPECT_EQ(v.Message(game, true), note);
    EXPECT_EQ(v.Message(game, false), note) << "a note of Undo to Winnable is shown with the verdict off too";
  }
  // The note goes with its table: after a step the verdict speaks again.
  Verdicts v;
  v.AskUndoToWinnable(game);
  Verdicts::UndoProgress last;
  RunUndoToWinnable(v, game, [](long long) { return true; }, last);
  Make(game, Plays(game.Table()).front());
  EXPECT_EQ(v.Message(game, true), "");
  game.Undo();
  EXPECT_EQ(v.Message(game, true), "") << "a note once gone does not come back";
}

TEST(Verdicts, UndoToWinnableStopsAtTheLastRestart) {
  Game game = Played(4);
  ASSERT_TRUE(game.Restart());
  for (int i = 0; i < 3; ++i) Make(game, Plays(game.Table()).front());
  ASSERT_EQ(game.UndoHistory().size(), 8u);
  Verdicts v;
  v.AskUndoToWinnable(game);
  Verdicts::UndoProgress last;
  const std::vector<long long> asked = RunUndoToWinnable(v, game, [](long long) { return false; }, last);
  // Three steps since the restart: the table dealt again is as far back as it goes.
  EXPECT_EQ(asked, (std::vector<long long>{0, 1, 2, 3}));
  EXPECT_EQ(v.Message(game, false), "No earlier table of this game can be won");
}

TEST(Verdicts, GivingUpEndsTheHintAndUndoToWinnable) {
  const Game game = Played(3);
  Verdicts v;
  v.AskUndoToWinnable(game);
  EXPECT_FALSE(v.AskHint(game.Table()));
  EXPECT_TRUE(v.HintWaiting());
  EXPECT_TRUE(v.UndoToWinnableWaiting());
  v.GiveUpWaiting();
  EXPECT_FALSE(v.Waiting());
  EXPECT_FALSE(v.StepUndoToWinnable(game).search);
  EXPECT_FALSE(v.SearchOfPlay(game, false)) << "with no hint waiting and the verdict off, nothing is searched";
}

TEST(Verdicts, AHintWaitsForTheVerdictThenFollowsItsLine) {
  const TableState dealt = DealForSeed(1);
  const SolveResult solved = Solve(dealt);
  ASSERT_TRUE(solved.winnable);
  Game game;
  game.Deal(dealt, 1);

  Verdicts v;
  EXPECT_FALSE(v.AskHint(game.Table()));
  EXPECT_FALSE(v.TakeHintAnswer(game)) << "nothing known yet";
  EXPECT_EQ(v.SearchOfPlay(game, false).has_value(), true) << "a waiting hint wants the table searched";
  v.Remember(game.Table(), solved);
  const std::optional<Verdicts::HintAnswer> answer = v.TakeHintAnswer(game);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->winnable);
  EXPECT_EQ(answer->first, solved.line.front());
  EXPECT_FALSE(v.HintWaiting());

  // The step made, the next hint comes from the same line at once.
  const SolverMove first = solved.line.front();
  if (TurnsUp(game.Table(), first.from.Col, first.from.Row)) game.Click(first.from);
  game.Click(first.from);
  game.Click(first.to);
  const std::optional<SolverMove> next = v.AskHint(game.Table());
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, solved.line[1]);
  // A hint at the table the line does not win from waits again.
  v.ForgetPlan();
  EXPECT_FALSE(v.AskHint(game.Table()));
}

TEST(Verdicts, AHintOnALostTableSaysSo) {
  const Game game = Played(1);
  Verdicts v;
  EXPECT_FALSE(v.AskHint(game.Table()));
  v.Remember(game.Table(), Answer(false));
  const std::optional<Verdicts::HintAnswer> answer = v.TakeHintAnswer(game);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->winnable);
  EXPECT_TRUE(v.Plan().empty());
}

TEST(Verdicts, ADealThatNeverCouldBeWonIsToldSo) {
  Game game = Played(2);
  Verdicts v;
  v.Remember(game.Table(), Answer(false));
  EXPECT_EQ(v.Message(game, true), Verdicts::kLostText) << "whether the deal could be won is not known yet";
  ASSERT_TRUE(v.SearchOfPlay(game, true));
  EXPECT_TRUE(SameCards(*v.SearchOfPlay(game, true), game.DealtTable())) << "the deal is searched next";
  v.Remember(game.DealtTable(), Answer(false));
  EXPECT_EQ(v.Message(game, true), Verdicts::kDealLostText);
  EXPECT_FALSE(v.SearchOfPlay(game, true));
  Verdicts once;  // a deal that could be won, and a game lost since
  once.Remember(game.DealtTable(), Answer(true));
  once.Remember(game.Table(), Answer(false));
  EXPECT_EQ(once.Message(game, true), Verdicts::kLostText);
  EXPECT_EQ(once.LostWords(game), Verdicts::kLostText);
}

TEST(Verdicts, TheLostMessageOnlyWhileTheVerdictIsShown) {
  const Game game = Played(1);
  Verdicts v;
  v.Remember(game.Table(), Answer(false));
  EXPECT_EQ(v.Message(game, true), Verdicts::kLostText);
  EXPECT_EQ(v.Message(game, false), "");
  EXPECT_EQ(v.Message(Game{}, true), "") << "nothing is dealt";
}

TEST(Verdicts, AnUndecidedAnswerIsNotKept) {
  const Game game = Played(0);
  Verdicts v;
  SolveResult undecided;
  undecided.decided = false;
  v.Remember(game.Table(), undecided);
  EXPECT_EQ(v.KnownOf(game.Table()), nullptr);
  EXPECT_EQ(v.KnownCount(), 0u);
}

TEST(Verdicts, TheCacheKeepsTheLatestTablesWithinItsBound) {
  Verdicts v;
  std::vector<TableState> tables;
  for (std::size_t i = 0; i <= Verdicts::kKnownTables; ++i) {
    TableState t;
    t.ReserveCount = 2;
    t.Deck[1] = TCard{static_cast<std::int8_t>(1 + i % 4), static_cast<std::int8_t>(1 + i / 4 % 13)};
    t.Deck[2] = TCard{static_cast<std::int8_t>(1 + i / 52 % 4), static_cast<std::int8_t>(1 + i / 208)};
    tables.push_back(t);
    v.Remember(t, Answer(i % 2 == 0));
  }
  EXPECT_EQ(v.KnownCount(), Verdicts::kKnownTables);
  EXPECT_EQ(v.KnownOf(tables.front()), nullptr) << "the oldest answer goes first";
  ASSERT_NE(v.KnownOf(tables[1]), nullptr);
  EXPECT_FALSE(v.KnownOf(tables[1])->winnable);
  ASSERT_NE(v.KnownOf(tables.back()), nullptr);
  EXPECT_TRUE(v.KnownOf(tables.back())->winnable);
  // The score plays no part in what a table's cards decide.
  TableState scored = tables.back();
  scored.Score = 555;
  EXPECT_NE(v.KnownOf(scored), nullptr);
}

TEST(Verdicts, OnlyTheCheckOfTheTableInPlayOutlivesAnEvent) {
  const Game game = Played(2);
  EXPECT_TRUE(Verdicts{}.KeepsSearch(game.Table(), game, true));
  EXPECT_FALSE(Verdicts{}.KeepsSearch(game.Table(), game, false));
  EXPECT_FALSE(Verdicts{}.KeepsSearch(EarlierTable(game, 1), game, true));
}

}  // namespace
}  // namespace corvale
