#include <gtest/gtest.h>

#include "game/solver.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

bool LineWinsByTheRules(TableState table, const std::vector<SolverMove>& line) { return PlayLine(table, line); }

// Every option off alone, all on, and all off.
std::vector<std::pair<std::string, SolverOptions>> Variants() {
  std::vector<std::pair<std::string, SolverOptions>> out = {{"all on", SolverOptions{}},
                                                            {"all off", SolverOptions::AllOff()}};
  const std::pair<const char*, bool SolverOptions::*> each[] = {
      {"no transpositions", &SolverOptions::transpositions}, {"no canonical keys", &SolverOptions::canonicalKeys},
      {"useless moves tried", &SolverOptions::skipUselessMoves}, {"no safe moves", &SolverOptions::safeMoves},
      {"reserve does not wait", &SolverOptions::reserveWaits}};
  for (const auto& [name, option] : each) {
    SolverOptions o;
    o.*option = false;
    out.emplace_back(name, o);
  }
  return out;
}

void ExpectSameAnswerEveryWay(const TableState& table, bool winnable) {
  for (const auto& [name, options] : Variants()) {
    const SolveResult r = Solve(table, options);
    EXPECT_EQ(r.winnable, winnable) << name;
    if (r.winnable) {
      EXPECT_TRUE(LineWinsByTheRules(table, r.line)) << name;
    } else {
      EXPECT_TRUE(r.line.empty()) << name;
    }
  }
}

// Adds the cards of ranks `from` to `to` of one suit ("S", "H", "C", "D")
// to the end of the reserve.
void ReserveOf(TableState& t, const char* suit, int from, int to) {
  const auto s = static_cast<std::int8_t>(C((std::string(suit) + "A").c_str()).Suit);
  for (int r = from; r <= to; ++r) t.Deck[++t.ReserveCount] = TCard{s, static_cast<std::int8_t>(r)};
}

// Runs that can never be completed (no Ace or Four of their suits is on the
// table) on every build pile.
void FillBuildPilesWithLostRuns(TableState& t) {
  constexpr int count = 6;
  const std::pair<const char*, const char*> runs[] = {{"C2", "C3"}, {"C5", "C6"}, {"D2", "D3"},
                                                      {"D5", "D6"}, {"H2", "H3"}, {"H5", "H6"}};
  const std::pair<int, int> piles[] = {{1, 2}, {1, 3}, {1, 4}, {4, 2}, {4, 3}, {4, 4}};
  for (int i = 0; i < count; ++i) SetRun(t, piles[i].first, piles[i].second, runs[i].first, runs[i].second);
}

TEST(Solver, AClearedTableIsWonWithNoMove) {
  const TableState t = BareTable();
  const SolveResult r = Solve(t);
  EXPECT_TRUE(r.winnable);
  EXPECT_TRUE(r.line.empty());
}

TEST(Solver, SmallTablesGetTheSameAnswerWithEveryPruningOffAndOn) {
  struct Case {
    const char* name;
    void (*make)(TableState&);
    bool winnable;
  };
  const Case cases[] = {
      {"an Ace, then the reserve", [](TableState& t) {
         SetStack(t, 2, 2, {"SA"}, false);
         ReserveOf(t, "S", 2, 13);
       }, true},
      {"a Two above its Ace, undone by a join", [](TableState& t) {
         SetStack(t, 2, 2, {"S2", "SA"}, false);
         ReserveOf(t, "S", 3, 13);
       }, true},
      {"face cards above the Ace park and come back", [](TableState& t) {
         SetStack(t, 2, 2, {"SK", "SQ", "SJ", "SA"}, false);
         SetStack(t, 3, 3, {"HK", "HQ"}, true);
         ReserveOf(t, "S", 2, 10);
       }, true},
      {"a run moves off a court cell to finish a suit", [](TableState& t) {
         SetRun(t, 4, 1, "HJ", "HK");
         SetStack(t, 3, 4, {"H10", "H9"}, true);
         SetRun(t, 1, 3, "HA", "H8");
       }, true},
      {"a card whose suit cannot be completed", [](TableState& t) { SetStack(t, 3, 3, {"D5"}, true); }, false},
      {"a Jack that can only wander, beside runs that cannot be completed", [](TableState& t) {
         FillBuildPilesWithLostRuns(t);
         SetRun(t, 4, 1, "SJ", "SQ");
         SetStack(t, 2, 2, {"HJ", "S3"}, false);
         SetStack(t, 2, 3, {"S4"}, false);
         SetStack(t, 2, 4, {"S5"}, false);
         SetStack(t, 3, 2, {"S6"}, false);
         SetStack(t, 3, 3, {"S7"}, false);
         SetStack(t, 3, 4, {"HQ", "S8"}, false);
       }, false},
      {"a Jack parks while the court cells are taken", [](TableState& t) {
         SetRun(t, 1, 1, "DJ", "DQ");
         SetRun(t, 4, 1, "CJ", "CQ");
         SetStack(t, 2, 2, {"HJ", "H10"}, false);
         SetStack(t, 2, 3, {"H9"}, false);
         SetRun(t, 1, 2, "HA", "H8");
         ReserveOf(t, "H", 12, 13);
       }, true},
      {"a run that cannot be completed on a build pile", [](TableState& t) {
         FillBuildPilesWithLostRuns(t);
         SetRun(t, 1, 1, "DJ", "DQ");
         SetRun(t, 1, 2, "SA", "S8");
         SetStack(t, 2, 3, {"SJ", "S9"}, false);
         SetStack(t, 2, 2, {"C8"}, false);
         SetStack(t, 2, 4, {"C9"}, false);
         SetStack(t, 3, 2, {"D8"}, false);
         SetStack(t, 3, 3, {"D9"}, false);
         SetStack(t, 3, 4, {"H9"}, false);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableState t = BareTable();
    c.make(t);
    ExpectSameAnswerEveryWay(t, c.winnable);
  }
}

// A real deal played by its winning line to twenty moves from the end: then
// few cards are left in the stacks, small enough to search with every
// pruning off.
TEST(Solver, LateTablesOfRealDealsGetTheSameAnswerEveryWay) {
  for (std::uint32_t seed : {1u, 3u, 9u}) {
    SCOPED_TRACE(seed);
    ScriptedRandom random;
    random.Seed(seed);
    TableState table;
    DealTable(table, random);
    const SolveResult whole = Solve(table);
    ASSERT_TRUE(whole.winnable);
    ASSERT_TRUE(LineWinsByTheRules(table, whole.line));
    // Play all but the last twenty put-downs.
    PlayLine(table, std::vector<SolverMove>(whole.line.begin(), whole.line.end() - 20));
    ExpectSameAnswerEveryWay(table, true);
  }
}

// Whole deals with each pruning but the transpositions off in turn (without
// them a whole deal is out of reach). An unwinnable deal is searched to the
// end, which without the canonical keys, the safe moves or the waiting
// reserve takes a thousand, three hundred and sixty times the states
// (seconds to minutes): it is checked with the useless moves tried.
TEST(Solver, WholeDealsGetTheSameAnswerWithEachPruningOff) {
  for (const auto& [seed, winnable] : std::vector<std::pair<std::uint32_t, bool>>{{79, false}, {1, true}, {2, true},
                                                                                  {4, true}, {9, true}}) {
    SCOPED_TRACE(seed);
    ScriptedRandom random;
    random.Seed(seed);
    TableState table;
    DealTable(table, random);
    for (const auto& [name, options] : Variants()) {
      if (!options.transpositions) continue;
      if (!winnable && !(options.canonicalKeys && options.safeMoves && options.reserveWaits)) continue;
      const SolveResult r = Solve(table, options);
      EXPECT_EQ(r.winnable, winnable) << name;
      if (r.winnable) {
        EXPECT_TRUE(LineWinsByTheRules(table, r.line)) << name;
      }
    }
  }
}

TEST(Solver, CountsTheStatesItSearched) {
  TableState t = BareTable();
  SetStack(t, 2, 2, {"S2", "SA"}, false);
  SetStack(t, 3, 2, {"SQ"}, false);
  ReserveOf(t, "S", 3, 4);
  const SolveResult r = Solve(t);
  EXPECT_FALSE(r.winnable);
  EXPECT_GT(r.states, 1u);
}

}  // namespace
}  // namespace corvale
