// The game in progress as one value, without a window: its steps and
// histories, and its round trip through the game file.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "game/deal.h"
#include "game/game.h"
#include "game/game_file.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

bool SameState(const TableState& a, const TableState& b) {
  return a.Arena == b.Arena && a.Deck == b.Deck && a.ReserveCount == b.ReserveCount && a.Score == b.Score;
}

// The ordered deck's deal (seed 0's shuffle needs no values): the reserve
// is every spade and the hearts Ace to 3, (2,2) holds the diamonds King
// (on top) down to 8.
Game Ordered() {
  ScriptedRandom random;
  TableState dealt;
  const TDeck deck = [] {
    TDeck d;
    int i = 1;
    for (std::int8_t s = 1; s <= 4; ++s)
      for (std::int8_t r = 1; r <= 13; ++r) d[i++] = TCard{s, r};
    return d;
  }();
  const auto values = ShuffleValuesFor(deck);
  for (int v : *values) random.Queue(v);
  DealTable(dealt, random);
  Game game;
  game.Deal(dealt, 42);
  return game;
}

constexpr Place kStack22{2, 2}, kBuild12{1, 2}, kCourt11{1, 1};
Place Reserve(int i) { return Place{kReserveColumn, static_cast<std::int16_t>(i)}; }

// Sending home: the first place that takes the card or run, by kind (a
// build pile continuing its suit, an emptied stack, a court cell), each in
// reading order; exactly the two clicks' table and score, one step, one
// undo; nowhere to go changes nothing.
TEST(SendHome, GoesToTheFirstPlaceThatTakesItAsTheTwoClicksWould) {
  struct Case {
    const char* what;
    std::function<void(TableState&)> lay;
    Place from;
    std::optional<Place> home;
  };
  const auto reserve = [](TableState& t) { SetReserve(t, {"H8", "SJ", "C3"}); };
  const Case cases[] = {
      {"a reserve card onto the pile of its suit, past an empty build pile",
       [&](TableState& t) { reserve(t); SetRun(t, 1, 3, "H5", "H7"); }, Reserve(1), Place{1, 3}},
      {"of two piles that continue it, the first in reading order",
       [&](TableState& t) { reserve(t); SetRun(t, 1, 3, "H5", "H7"); SetRun(t, 4, 2, "H6", "H7"); }, Reserve(1), Place{4, 2}},
      {"a Jack onto an emptied stack before a court cell",
       [&](TableState& t) {
         reserve(t);
         for (int c = 2; c <= 3; ++c) for (int r = 2; r <= 4; ++r) SetStack(t, c, r, {"D2"}, false);
         SetStack(t, 3, 3, {}, false);
       },
       Reserve(2), Place{3, 3}},
      {"a Jack with no emptied stack onto a court cell",
       [&](TableState& t) { reserve(t); for (int c = 2; c <= 3; ++c) for (int r = 2; r <= 4; ++r) SetStack(t, c, r, {"D2"}, false); },
       Reserve(2), Place{1, 1}},
      {"a stack's face-up card onto its suit's pile",
       [&](TableState& t) { SetStack(t, 2, 2, {"C4", "D9"}, true); SetRun(t, 4, 4, "C2", "C3"); }, Place{2, 2}, Place{4, 4}},
      {"a whole run onto the pile it continues",
       [&](TableState& t) { SetRun(t, 1, 2, "C7", "C9"); SetRun(t, 4, 4, "C4", "C6"); }, Place{1, 2}, Place{4, 4}},
      {"a court cell's Queen onto the other court cell's Jack",
       [&](TableState& t) { SetRun(t, 1, 1, "SQ", "SQ"); SetRun(t, 4, 1, "SJ", "SJ");
                            for (int c = 2; c <= 3; ++c) for (int r = 2; r <= 4; ++r) SetStack(t, c, r, {"D2"}, false); },
       Place{1, 1}, Place{4, 1}},
      {"nowhere: no pile continues it and only face cards go to stacks and courts",
       [&](TableState& t) { reserve(t); SetRun(t, 1, 3, "H2", "H3"); }, Reserve(1), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableState table = BareTable();
    c.lay(table);
    table.Score = 50;
    EXPECT_EQ(SendHomeTarget(table, c.from), c.home);
    Game sent, clicked;
    sent.Deal(table, 1);
    clicked.Deal(table, 1);
    const Outcome out = sent.SendHome(c.from);
    if (!c.home) {
      EXPECT_EQ(out.kind, Outcome::Kind::Nowhere);
      EXPECT_EQ(out.base, c.from.Col == kReserveColumn ? table.Deck[c.from.Row] : table.At(c.from.Col, c.from.Row).Base);
      EXPECT_TRUE(SameState(sent.Table(), table));
      EXPECT_FALSE(sent.CanUndo());
      continue;
    }
    clicked.Click(c.from);
    const Outcome both = clicked.Click(*c.home);
    EXPECT_EQ(out, both);
    EXPECT_EQ(out.kind, Outcome::Kind::Moved);
    EXPECT_TRUE(SameState(sent.Table(), clicked.Table()));
    EXPECT_FALSE(sent.Hand().Dragging);
    ASSERT_EQ(sent.UndoHistory().size(), 1u);
    sent.Undo();
    EXPECT_TRUE(SameState(sent.Table(), table));
  }
}

// Nothing is sent while a hand is held, nor from a place a click would not
// pick up from (a face-down stack, an empty place).
TEST(SendHome, NothingIsSentWithAHandHeldOrFromWhereNothingIsPickedUp) {
  TableState table = BareTable();
  SetReserve(table, {"H8"});
  SetRun(table, 1, 3, "H5", "H7");
  SetStack(table, 2, 2, {"C4", "D9"}, false);
  Game g;
  g.Deal(table, 1);
  for (const Place from : {Place{2, 2}, Place{1, 2}, Place{2, 1}}) {
    EXPECT_EQ(SendHomeTarget(table, from), std::nullopt);
    const Outcome out = g.SendHome(from);
    EXPECT_EQ(out.kind, Outcome::Kind::None);
    EXPECT_EQ(out.from, from);
  }
  g.Click(Reserve(1));
  EXPECT_EQ(g.SendHome(Reserve(1)), Outcome{});
  EXPECT_TRUE(g.Hand().Dragging);
  EXPECT_TRUE(SameState(g.Table(), table));
}

TEST(GameValue, StepsUndoRedoRestartAndDeal) {
  Game g = Ordered();
  EXPECT_TRUE(g.Dealt());
  EXPECT_FALSE(g.Played());
  EXPECT_FALSE(g.CanRestart());  // the table is as dealt
  const TableState dealt = g.Table();

  const struct {
    const char* what;
    std::function<Outcome()> event;
    Outcome::Kind kind;
    bool step;
  } events[] = {
      {"a pick-up", [&] { return g.Click(Reserve(1)); }, Outcome::Kind::PickedUp, false},
      {"a drop on nothing", [&] { return g.Click(Place{}); }, Outcome::Kind::Dropped, false},
      {"a turn", [&] { return g.Click(kStack22); }, Outcome::Kind::Turned, true},
      {"a pick-up of the turned card", [&] { return g.Click(kStack22); }, Outcome::Kind::PickedUp, false},
      {"a move", [&] { return g.Click(kBuild12); }, Outcome::Kind::Moved, true},
      {"the key f", [&] { return g.PressKey(U'f'); }, Outcome::Kind::AllTurned, true},
      {"another key", [&] { return g.PressKey(U'g'); }, Outcome::Kind::None, false},
      {"a King picked up", [&] { return g.Click(Reserve(13)); }, Outcome::Kind::PickedUp, false},
      {"a charged put-down", [&] { return g.Click(kCourt11); }, Outcome::Kind::Moved, true},
  };
  std::size_t steps = 0;
  for (const auto& e : events) {
    const Outcome out = e.event();
    EXPECT_EQ(out.kind, e.kind) << e.what;
    if (e.step) ++steps;
    EXPECT_EQ(g.UndoHistory().size(), steps) << e.what;
    EXPECT_TRUE(g.RedoHistory().empty()) << e.what;
  }
  EXPECT_TRUE(g.Played());
  EXPECT_EQ(g.UndoHistory()[1].what.to, kBuild12);
  EXPECT_EQ(g.UndoHistory()[3].what.charge, 10);

  // Undo goes back a step at a time, Redo forward; a new step empties Redo.
  const TableState end = g.Table();
  ASSERT_EQ(g.Undo().size(), 1u);
  ASSERT_EQ(g.Undo().front().what.kind, Outcome::Kind::AllTurned);
  EXPECT_EQ(g.RedoHistory().size(), 2u);
  ASSERT_EQ(g.Redo().size(), 1u);
  ASSERT_EQ(g.Redo().size(), 1u);
  EXPECT_TRUE(SameState(g.Table(), end));
  EXPECT_TRUE(g.Redo().empty());
  // Several steps back at once are made again by one Redo.
  ASSERT_EQ(g.UndoSteps(3).size(), 3u);
  EXPECT_EQ(g.RedoHistory().size(), 1u);
  EXPECT_EQ(g.Redo().size(), 3u);
  EXPECT_TRUE(SameState(g.Table(), end));

  // Restart: the dealt table, score 0, as one step that Undo takes back.
  EXPECT_TRUE(g.CanRestart());
  EXPECT_TRUE(g.Restart());
  EXPECT_TRUE(SameState(g.Table(), dealt));
  EXPECT_EQ(g.Table().Score, 0);
  EXPECT_EQ(g.UndoHistory().size(), steps + 1);
  EXPECT_EQ(g.UndoHistory().back().what.kind, Outcome::Kind::Restarted);
  EXPECT_FALSE(g.Restart());  // nothing to restart now
  g.Undo();
  EXPECT_TRUE(SameState(g.Table(), end));

  // A deal starts both histories afresh, and a new identity; nothing is played.
  g.Deal(dealt, 43);
  EXPECT_EQ(g.Id(), 43u);
  EXPECT_FALSE(g.Played());
  EXPECT_TRUE(g.UndoHistory().empty());
  EXPECT_TRUE(g.RedoHistory().empty());
  // Played stays once a step was made, even when it is undone.
  g.Click(kStack22);
  g.Undo();
  EXPECT_TRUE(g.Played());
}

TEST(GameValue, NothingBeforeTheFirstDealIsAStep) {
  Game g;
  EXPECT_EQ(g.Click(kStack22).kind, Outcome::Kind::Turned);  // the zero card turns, +5
  EXPECT_EQ(g.Table().Score, 5);
  EXPECT_TRUE(g.UndoHistory().empty());
  EXPECT_FALSE(g.CanUndo());
  EXPECT_FALSE(g.CanRestart());
}

// ---- the game file ---------------------------------------------------------------------

// A random game from a seed's deal: clicks on random places, the key f,
// undo, redo and restart, mixed as a player might.
Game RandomGame(std::uint32_t seed) {
  Game g;
  g.Deal(DealForSeed(seed), 0x1000 + seed);
  std::mt19937 pick(seed);
  for (int i = 0; i < 400; ++i) {
    const int what = static_cast<int>(pick() % 20);
    if (what == 0) g.PressKey(U'f');
    else if (what == 1) g.Undo();
    else if (what == 2) g.Redo();
    else if (what == 3 && pick() % 8 == 0) g.Restart();
    else if (what == 4 && g.UndoHistory().size() > 2) g.UndoSteps(2);
    else {
      const int col = static_cast<int>(pick() % 6);
      const int row = col == kReserveColumn ? 1 + static_cast<int>(pick() % std::max<int>(1, g.Table().ReserveCount))
                                            : static_cast<int>(pick() % 5);
      if (g.Click(Place{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)}).won) break;  // a game in progress no more
    }
  }
  g.DropHand();
  return g;
}

// Undoes every step, then redoes every one: the tables passed, in order.
std::vector<TableState> WalkTheHistory(Game g) {
  std::vector<TableState> tables{g.Table()};
  while (!g.Undo().empty()) tables.push_back(g.Table());
  while (!g.Redo().empty()) tables.push_back(g.Table());
  return tables;
}

TEST(GameFile, ARandomGameComesBackExactlyAsItWas) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const Game before = RandomGame(seed);
    const std::string text = WriteGameFile(before, 1766600000 + seed);
    std::string why;
    const auto read = ReadGameFile(text, why);
    ASSERT_TRUE(read) << "seed " << seed << ": " << why;
    const Game& after = read->game;
    EXPECT_EQ(read->savedAt, 1766600000 + seed);
    EXPECT_EQ(after.Id(), before.Id());
    EXPECT_EQ(after.Played(), before.Played());
    EXPECT_TRUE(SameState(after.DealtTable(), before.DealtTable()));
    EXPECT_EQ(after.UndoHistory().size(), before.UndoHistory().size()) << seed;
    EXPECT_EQ(after.RedoHistory().size(), before.RedoHistory().size()) << seed;
    const auto walkedBefore = WalkTheHistory(before), walkedAfter = WalkTheHistory(after);
    ASSERT_EQ(walkedAfter.size(), walkedBefore.size()) << seed;
    for (std::size_t i = 0; i < walkedBefore.size(); ++i)
      EXPECT_TRUE(SameState(walkedAfter[i], walkedBefore[i])) << "seed " << seed << ", table " << i;
    EXPECT_EQ(WriteGameFile(after, 1766600000 + seed), text);
  }
}

// Every way a file can be wrong is told, and nothing is read from it.
TEST(GameFile, AFileThatIsNotRightIsRefusedWithItsReason) {
  Game g = Ordered();
  g.Click(kStack22);
  g.Click(kStack22);
  g.Click(kBuild12);
  const std::string good = WriteGameFile(g, 5);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string dealt = good.substr(good.find("\ndealt ") + 1, good.find('\n', good.find("\ndealt ") + 1) - good.find("\ndealt "));
  const struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"another program's file", "[General]\nWinnableDealsOnly=true\n", "not a game file"},
      {"a later version", replaced("corvale game 2", "corvale game 3"), "later version"},
      {"a number another deal has", replaced("deal none", "deal 17"), "not the deal of its number"},
      {"a number that is none", replaced("deal none", "deal -1"), "cut short"},
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"without its end", good.substr(0, good.rfind("end")), "cut short"},
      {"a card twice", replaced(" 1:2 ", " 1:1 "), "breaks the rules"},
      {"a card that is none", replaced(" 1:2 ", " 1:14 "), "cut short"},
      {"a step that was none", replaced("step moved 2 2 1 2", "step moved 2 2 2 3"), "step breaks the rules"},
      {"a table where the steps do not lead", replaced("\ntable 10 ", "\ntable 15 "), "not where its steps lead"},
      {"more undone than made", replaced("undone 0", "undone 5 5"), "cut short"},
      {"an identity of none", replaced("identity 000000000000002a", "identity 0000000000000000"), "cut short"},
      {"something after the end", good + "more\n", "cut short"},
      {"steps in a game marked never played", replaced("played 1", "played 0"), "being played disagree"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadGameFile(c.text, why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
  std::string why;
  EXPECT_TRUE(ReadGameFile(good, why)) << why;
  EXPECT_EQ(GameFileSavedAt(good), std::optional<std::int64_t>(5));
  EXPECT_FALSE(GameFileSavedAt(cases[1].text));
}

// A numbered deal keeps its number through the file; a file of version 1,
// written before deals had numbers, is read as a deal with none.
TEST(GameFile, ADealsNumberIsKeptAndAnOlderFileHasNone) {
  Game g;
  g.Deal(DealForSeed(4294967295u), 7, 4294967295u);
  g.Click(kStack22);
  const std::string text = WriteGameFile(g, 9);
  EXPECT_NE(text.find("\ndeal 4294967295\n"), std::string::npos);
  std::string why;
  const auto read = ReadGameFile(text, why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->game.DealNumber(), std::optional<std::uint32_t>(4294967295u));

  Game ordered = Ordered();
  ordered.Click(kStack22);
  std::string old = WriteGameFile(ordered, 9);
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = old.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    old.replace(at, from.size(), to);
  };
  replace("corvale game 2\n", "corvale game 1\n");
  replace("deal none\n", "");
  const auto older = ReadGameFile(old, why);
  ASSERT_TRUE(older) << why;
  EXPECT_EQ(older->game.DealNumber(), std::nullopt);
  EXPECT_TRUE(SameState(older->game.Table(), ordered.Table()));
}

TEST(GameFile, EveryDealIsATableTheRulesAllowAndBrokenOnesAreNot) {
  std::string why;
  for (std::uint32_t seed = 0; seed < 200; ++seed) EXPECT_TRUE(CheckTable(DealForSeed(seed), why)) << seed << why;
  const TableState deal = DealForSeed(3);
  const struct {
    const char* what;
    std::function<void(TableState&)> harm;
  } cases[] = {
      {"a reserve card twice", [](TableState& t) { t.Deck[2] = t.Deck[1]; }},
      {"a reserve too long", [](TableState& t) { t.ReserveCount = 17; }},
      {"a run of two suits", [](TableState& t) {
         t.At(1, 2).Empty = false;
         t.At(1, 2).Base = TCard{1, 2};
         t.At(1, 2).Top = TCard{2, 3};
       }},
      {"a stack index past the end", [](TableState& t) { t.At(2, 2).TopIndex = 8; }},
      {"a stack both empty and not", [](TableState& t) { t.At(2, 2).Empty = true; }},
      {"a card on a place that is none", [](TableState& t) { t.At(2, 1).Empty = false; }},
      {"a card gone that was no completed run", [](TableState& t) { t.ReserveCount = 15; }},
      {"a court cell's run from below a Jack", [](TableState& t) {
         // The 10 to King of spades on the left court cell, the rest of the spades in the reserve.
         t = BareTable();
         t.At(1, 1).Empty = false;
         t.At(1, 1).Base = TCard{1, 10};
         t.At(1, 1).Top = TCard{1, 13};
         for (std::int8_t r = 1; r <= 9; ++r) t.Deck[r] = TCard{1, r};
         t.ReserveCount = 9;
       }},
  };
  for (const auto& c : cases) {
    TableState t = deal;
    c.harm(t);
    EXPECT_FALSE(CheckTable(t, why)) << c.what;
  }
}

}  // namespace
}  // namespace corvale
