#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "game/solver.h"
#include "tests/game/oracle.h"
#include "tests/game/random_play.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

// Every combination of the options: 32 of them.
std::vector<std::pair<std::string, SolverOptions>> Variants() {
  const std::pair<const char*, bool SolverOptions::*> each[] = {
      {"transpositions", &SolverOptions::transpositions}, {"earlyGoal", &SolverOptions::earlyGoal},
      {"forcedJoins", &SolverOptions::forcedJoins},       {"reserveRules", &SolverOptions::reserveRules},
      {"skipUselessMoves", &SolverOptions::skipUselessMoves}};
  std::vector<std::pair<std::string, SolverOptions>> out;
  for (int bits = 0; bits < 32; ++bits) {
    SolverOptions o;
    std::string name;
    for (int i = 0; i < 5; ++i) {
      o.*each[i].second = (bits >> i) & 1;
      name += std::string((bits >> i) & 1 ? "+" : "-") + each[i].first + " ";
    }
    out.emplace_back(name, o);
  }
  return out;
}

// Every combination answers as the oracle does, and every winning line
// wins by the game's rules. Without transpositions a search is exponential:
// one that runs past `budget` states says nothing, and is left out (the
// count of those left out is returned).
int ExpectTheOraclesAnswer(const TableState& table, bool winnable, std::uint64_t budget) {
  int undecided = 0;
  for (const auto& [name, options] : Variants()) {
    const SolveResult r = Solve(table, options, SolveLimits{options.transpositions ? 0 : budget, nullptr});
    if (!r.decided && !options.transpositions) {
      ++undecided;
      continue;
    }
    EXPECT_TRUE(r.decided) << name;
    EXPECT_EQ(r.winnable, winnable) << name;
    if (r.winnable) {
      TableState played = table;
      EXPECT_TRUE(PlayLine(played, r.line)) << name;
    } else {
      EXPECT_TRUE(r.line.empty()) << name;
    }
  }
  return undecided;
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
  const std::pair<const char*, const char*> runs[] = {{"C2", "C3"}, {"C5", "C6"}, {"D2", "D3"},
                                                      {"D5", "D6"}, {"H2", "H3"}, {"H5", "H6"}};
  const std::pair<int, int> piles[] = {{1, 2}, {1, 3}, {1, 4}, {4, 2}, {4, 3}, {4, 4}};
  for (int i = 0; i < 6; ++i) SetRun(t, piles[i].first, piles[i].second, runs[i].first, runs[i].second);
}

// A lone Jack of hearts on a build pile, its Queen and King in the reserve;
// both court cells and every build pile taken by runs whose next cards lie
// buried; the Aces on stacks over the next cards. The Jack alone can go to
// an empty stack, which frees a build pile for the Ace of hearts, and all
// follows. A Jack that took its Queen and King at once could go nowhere.
TableState LoneJackTable() {
  TableState t = BareTable();
  SetRun(t, 1, 1, "SJ", "SK");
  SetRun(t, 4, 1, "DJ", "DK");
  SetRun(t, 1, 2, "HJ", "HJ");
  SetRun(t, 1, 3, "H3", "H9");
  SetRun(t, 1, 4, "S3", "S6");
  SetRun(t, 4, 2, "S8", "S9");
  SetRun(t, 4, 3, "D3", "D6");
  SetRun(t, 4, 4, "D8", "D9");
  SetStack(t, 2, 2, {"HA", "H2", "H10"}, false);
  SetStack(t, 2, 3, {"SA", "S2", "S7", "S10"}, false);
  SetStack(t, 2, 4, {"DA", "D2", "D7", "D10"}, false);
  ReserveOf(t, "H", 12, 13);
  return t;
}

// The spades and diamonds of the lone Jack's table: their court runs fill
// both court cells, and four build piles hold runs whose next cards lie
// buried under the Aces on two stacks. Nothing of them moves until another
// suit frees a build pile; then each suit follows in full.
void StuckSpadesAndDiamonds(TableState& t) {
  SetRun(t, 1, 1, "SJ", "SK");
  SetRun(t, 4, 1, "DJ", "DK");
  SetRun(t, 1, 4, "S3", "S6");
  SetRun(t, 4, 2, "S8", "S9");
  SetRun(t, 4, 3, "D3", "D6");
  SetRun(t, 4, 4, "D8", "D9");
  SetStack(t, 2, 3, {"SA", "S2", "S7", "S10"}, false);
  SetStack(t, 2, 4, {"DA", "D2", "D7", "D10"}, false);
}

// A lone Queen of hearts on a build pile, its King in the reserve: joined
// at once, the two could go nowhere; alone, the Queen goes to an empty
// stack and frees the pile for the Ace.
TableState LoneQueenTable() {
  TableState t = BareTable();
  StuckSpadesAndDiamonds(t);
  SetRun(t, 1, 2, "HQ", "HQ");
  SetRun(t, 1, 3, "H3", "H9");
  SetStack(t, 2, 2, {"HA", "H2", "H10"}, false);
  ReserveOf(t, "H", 11, 11);
  ReserveOf(t, "H", 13, 13);
  return t;
}

// A stack of two cards, the Jack of hearts over its Ten: the Jack's move to
// an empty stack is the only way on (every build pile and court cell is
// taken, the Ace of clubs waits alone on a stack for a pile). Only a
// stack's last card may be left where it is as if it were on an emptied
// stack; this one has a card under it.
TableState TwoCardStackTable() {
  TableState t = BareTable();
  StuckSpadesAndDiamonds(t);
  SetRun(t, 1, 2, "HA", "H9");
  SetRun(t, 1, 3, "C2", "CK");
  SetStack(t, 2, 2, {"HJ", "H10"}, false);
  SetStack(t, 3, 2, {"CA"}, false);
  ReserveOf(t, "H", 12, 13);
  return t;
}

// A lone King of spades on a court cell: the hearts' Jack and Queen (their
// King joins them from the reserve) must leave their build pile for a court
// cell, and only the King's move to an empty stack frees one.
TableState LoneCourtKingTable() {
  TableState t = BareTable();
  StuckSpadesAndDiamonds(t);
  SetRun(t, 1, 1, "SK", "SK");
  SetRun(t, 1, 2, "HJ", "HQ");
  SetRun(t, 1, 3, "H3", "H9");
  SetStack(t, 2, 2, {"HA", "H2", "H10"}, false);
  ReserveOf(t, "H", 13, 13);
  ReserveOf(t, "S", 11, 12);
  return t;
}

// The hearts Ace to Queen in the reserve, their King alone on a stack; the
// Jacks of spades and diamonds (their suits' other cards gone from the game)
// hold the court cells. The King can leave rows 2 to 4 only on its Queen:
// the Ace must go to a build pile, which is of use only because the King,
// the last card of the suit, can be picked up.
TableState AceForTheKingTable() {
  TableState t = BareTable();
  SetRun(t, 1, 1, "SJ", "SJ");
  SetRun(t, 4, 1, "DJ", "DJ");
  SetStack(t, 2, 2, {"HK"}, false);
  ReserveOf(t, "H", 1, 12);
  return t;
}

TEST(Solver, AClearedTableIsWonWithNoMove) {
  const TableState t = BareTable();
  const SolveResult r = Solve(t);
  EXPECT_TRUE(r.winnable);
  EXPECT_TRUE(r.line.empty());
}

TEST(Solver, ConstructedTablesGetTheOraclesAnswerWithEveryCombinationOfOptions) {
  struct Case {
    const char* name;
    TableState (*make)();
  };
  const Case cases[] = {
      {"an Ace, then the reserve",
       [] {
         TableState t = BareTable();
         SetStack(t, 2, 2, {"SA"}, false);
         ReserveOf(t, "S", 2, 13);
         return t;
       }},
      {"a Two above its Ace, undone by a join",
       [] {
         TableState t = BareTable();
         SetStack(t, 2, 2, {"S2", "SA"}, false);
         ReserveOf(t, "S", 3, 13);
         return t;
       }},
      {"face cards above the Ace park and come back",
       [] {
         TableState t = BareTable();
         SetStack(t, 2, 2, {"SK", "SQ", "SJ", "SA"}, false);
         SetStack(t, 3, 3, {"HK", "HQ"}, true);
         ReserveOf(t, "S", 2, 10);
         return t;
       }},
      {"a run moves off a court cell to finish a suit",
       [] {
         TableState t = BareTable();
         SetRun(t, 4, 1, "HJ", "HK");
         SetStack(t, 3, 4, {"H10", "H9"}, true);
         SetRun(t, 1, 3, "HA", "H8");
         return t;
       }},
      {"a card whose suit cannot be completed",
       [] {
         TableState t = BareTable();
         SetStack(t, 3, 3, {"D5"}, true);
         return t;
       }},
      {"a Jack that can only wander, beside runs that cannot be completed",
       [] {
         TableState t = BareTable();
         FillBuildPilesWithLostRuns(t);
         SetRun(t, 4, 1, "SJ", "SQ");
         SetStack(t, 2, 2, {"HJ", "S3"}, false);
         SetStack(t, 2, 3, {"S4"}, false);
         SetStack(t, 2, 4, {"S5"}, false);
         SetStack(t, 3, 2, {"S6"}, false);
         SetStack(t, 3, 3, {"S7"}, false);
         SetStack(t, 3, 4, {"HQ", "S8"}, false);
         return t;
       }},
      {"a Jack parks while the court cells are taken",
       [] {
         TableState t = BareTable();
         SetRun(t, 1, 1, "DJ", "DQ");
         SetRun(t, 4, 1, "CJ", "CQ");
         SetStack(t, 2, 2, {"HJ", "H10"}, false);
         SetStack(t, 2, 3, {"H9"}, false);
         SetRun(t, 1, 2, "HA", "H8");
         ReserveOf(t, "H", 12, 13);
         return t;
       }},
      {"a run that cannot be completed on a build pile",
       [] {
         TableState t = BareTable();
         FillBuildPilesWithLostRuns(t);
         SetRun(t, 1, 1, "DJ", "DQ");
         SetRun(t, 1, 2, "SA", "S8");
         SetStack(t, 2, 3, {"SJ", "S9"}, false);
         SetStack(t, 2, 2, {"C8"}, false);
         SetStack(t, 2, 4, {"C9"}, false);
         SetStack(t, 3, 2, {"D8"}, false);
         SetStack(t, 3, 3, {"D9"}, false);
         SetStack(t, 3, 4, {"H9"}, false);
         return t;
       }},
      {"a lone Jack that must go to an empty stack", LoneJackTable},
      {"a lone Queen that must go to an empty stack before its King joins it", LoneQueenTable},
      {"a Jack over a card of its stack goes to an empty stack", TwoCardStackTable},
      {"a lone King leaves a court cell for an empty stack", LoneCourtKingTable},
      // The King of spades can leave the table only on a court cell, and
      // only onto its Queen: the Queen comes from the reserve onto the lone
      // Jack on the other cell.
      {"a Queen from the reserve onto a lone Jack, for its King",
       [] {
         TableState t = BareTable();
         SetRun(t, 1, 1, "SJ", "SJ");
         SetRun(t, 4, 1, "DJ", "DK");
         SetStack(t, 2, 2, {"SK"}, true);
         ReserveOf(t, "S", 12, 12);
         return t;
       }},
  };
  Oracle oracle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TableState t = c.make();
    const std::optional<bool> answer = oracle.Winnable(t);
    ASSERT_TRUE(answer.has_value()) << "too big for the oracle";
    EXPECT_LE(ExpectTheOraclesAnswer(t, *answer, 300000), 4);
  }
}

// Too big for the oracle (twelve reserve cards and six empty build piles):
// its line, played by the game's own rules, shows it can be won, and every
// combination of the options must find one.
TEST(Solver, AnAceFromTheReserveIsOfUseWhenOnlyItsKingLiesOutside) {
  const TableState t = AceForTheKingTable();
  SolverOptions none = SolverOptions::AllOff();
  none.transpositions = true;
  const SolveResult plain = Solve(t, none);
  ASSERT_TRUE(plain.winnable);
  TableState played = t;
  ASSERT_TRUE(PlayLine(played, plain.line));
  EXPECT_LE(ExpectTheOraclesAnswer(t, true, 300000), 16);
}

TEST(Solver, TheLoneJackCaseIsWinnableAndAJoinOntoALoneJackWouldLoseIt) {
  const TableState t = LoneJackTable();
  ASSERT_EQ(Oracle().Winnable(t), std::optional<bool>(true));
  const SolveResult r = Solve(t);
  EXPECT_TRUE(r.winnable);
  // The winning line moves the Jack, alone, to an empty stack first.
  ASSERT_FALSE(r.line.empty());
  EXPECT_EQ(r.line.front().from, (Place{1, 2}));
  EXPECT_EQ(r.line.front().to, (Place{3, 2}));
}

// How many suits a random small table holds, and how many reserve cards.
struct Shape {
  int fewestSuits = 1, mostSuits = 2;
  int reserve = 4;
};

// Small tables made at random: a few suits whole (the others completed, so
// that the early goal applies), or a few cards of some suits (then it does
// not), laid out in runs, on stacks and in the reserve; lone Jacks and
// Queens often meet full places.
TableState RandomSmallTable(std::mt19937& rng, bool whole, const Shape& shape = {}) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TableState t = BareTable();
  std::vector<std::pair<int, int>> freeBuilds = {{1, 2}, {1, 3}, {1, 4}, {4, 2}, {4, 3}, {4, 4}};
  std::vector<std::pair<int, int>> freeCourts = {{1, 1}, {4, 1}};
  std::shuffle(freeBuilds.begin(), freeBuilds.end(), rng);
  std::array<std::vector<TCard>, 6> stacks;  // bottom first
  int stackCards = 0;
  std::vector<std::int8_t> suits = {1, 2, 3, 4};
  std::shuffle(suits.begin(), suits.end(), rng);
  suits.resize(static_cast<std::size_t>(pick(shape.fewestSuits, shape.mostSuits)));
  for (std::int8_t suit : suits) {
    for (int rank = whole ? 1 : pick(7, 11); rank <= 13;) {
      const int top = std::min(13, rank + pick(0, 4));
      const bool completeRun = rank == 1 && top == 13;
      const int where = pick(0, 9);
      if (!whole && pick(0, 3) == 0) {
        rank = top + 1 + pick(0, 2);  // cards left out of a partial table
        continue;
      }
      if (where < 4 && !completeRun && !freeBuilds.empty()) {
        const auto [c, r] = freeBuilds.back();
        freeBuilds.pop_back();
        SetRun(t, c, r, "SA", "SA");
        t.At(c, r).Base = TCard{suit, static_cast<std::int8_t>(rank)};
        t.At(c, r).Top = TCard{suit, static_cast<std::int8_t>(top)};
      } else if (where < 6 && rank >= kJack && !freeCourts.empty()) {
        const auto [c, r] = freeCourts.back();
        freeCourts.pop_back();
        SetRun(t, c, r, "SA", "SA");
        t.At(c, r).Base = TCard{suit, static_cast<std::int8_t>(rank)};
        t.At(c, r).Top = TCard{suit, static_cast<std::int8_t>(top)};
      } else {
        for (int r = rank; r <= top; ++r) {
          const TCard card{suit, static_cast<std::int8_t>(r)};
          if ((pick(0, 1) == 0 || stackCards >= 6) && t.ReserveCount < shape.reserve) {
            t.Deck[++t.ReserveCount] = card;
          } else {
            stacks[static_cast<std::size_t>(pick(0, 5))].push_back(card);
            ++stackCards;
          }
        }
      }
      rank = top + 1;
    }
  }
  const std::pair<int, int> stackPlaces[] = {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}};
  for (int k = 0; k < 6; ++k) {
    std::vector<TCard>& cards = stacks[static_cast<std::size_t>(k)];
    if (cards.size() > 6) cards.resize(6);
    std::shuffle(cards.begin(), cards.end(), rng);
    TPile& p = t.At(stackPlaces[k].first, stackPlaces[k].second);
    p.TopIndex = static_cast<std::int8_t>(7 - cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) p.Cards[p.TopIndex + static_cast<int>(i)] = cards[i];
    p.Empty = cards.empty();
    p.FaceUp = pick(0, 1) == 1;
  }
  return t;
}

TEST(Solver, RandomSmallTablesGetTheOraclesAnswerWithEveryCombinationOfOptions) {
  std::mt19937 rng(2026);
  Oracle oracle(6000);
  int decided = 0, won = 0, lost = 0, leftOut = 0;
  for (int i = 0; i < 400; ++i) {
    const bool whole = i % 2 == 0;
    const TableState t = RandomSmallTable(rng, whole);
    const std::optional<bool> answer = oracle.Winnable(t);
    if (!answer) continue;  // too big for the oracle
    ++decided;
    (*answer ? won : lost)++;
    SCOPED_TRACE(testing::Message() << "table " << i << (whole ? " (whole suits)" : " (some cards)"));
    leftOut += ExpectTheOraclesAnswer(t, *answer, 4000);
    if (HasFailure()) return;
  }
  EXPECT_GE(decided, 200);
  EXPECT_GE(won, 50);
  EXPECT_GE(lost, 40);
  // Most searches without transpositions end within their budget too.
  EXPECT_LE(leftOut, decided * 16 / 3);
}

// Three and four suits, and up to ten reserve cards: the shapes where the
// reserve rules, the lone Jacks and Queens and the emptied stacks meet.
TEST(Solver, RandomTablesOfMoreSuitsAndReserveCardsGetTheOraclesAnswer) {
  std::mt19937 rng(31);
  Oracle oracle(6000);
  int decided = 0, won = 0, lost = 0;
  for (int i = 0; i < 300; ++i) {
    const bool whole = i % 4 == 0;
    const TableState t = RandomSmallTable(rng, whole, Shape{whole ? 2 : 3, whole ? 2 : 4, 10});
    const std::optional<bool> answer = oracle.Winnable(t);
    if (!answer) continue;
    ++decided;
    (*answer ? won : lost)++;
    SCOPED_TRACE(testing::Message() << "table " << i << (whole ? " (whole suits)" : " (some cards)"));
    ExpectTheOraclesAnswer(t, *answer, 4000);
    if (HasFailure()) return;
  }
  EXPECT_GE(decided, 80);
  EXPECT_GE(won, 40);
  EXPECT_GE(lost, 10);
}

// Late tables of real deals (four suits, the reserve as the deal left it),
// moved off their winning line by a few random steps: lost as often as won,
// with full build piles, emptied stacks and lone court cards between.
TEST(Solver, LateTablesOfRealDealsOffTheirLineGetTheOraclesAnswer) {
  std::mt19937 rng(5);
  Oracle oracle(6000);
  Solver solver;
  int decided = 0, won = 0, lost = 0;
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    TableState table = DealForSeed(seed);
    const SolveResult whole = solver.Solve(table);
    if (!whole.winnable) continue;
    const std::size_t left = std::uniform_int_distribution<std::size_t>(20, 40)(rng);
    if (whole.line.size() <= left) continue;
    PlayLine(table, std::vector<SolverMove>(whole.line.begin(), whole.line.end() - static_cast<std::ptrdiff_t>(left)));
    for (int step = std::uniform_int_distribution<int>(2, 12)(rng); step > 0; --step) {
      const std::vector<Play> plays = Plays(table);
      if (plays.empty() || IsWon(table)) break;
      MakePlay(table, plays[rng() % plays.size()]);
    }
    const std::optional<bool> answer = oracle.Winnable(table);
    if (!answer) continue;
    ++decided;
    (*answer ? won : lost)++;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ExpectTheOraclesAnswer(table, *answer, 4000);
    if (HasFailure()) return;
  }
  EXPECT_GE(decided, 200);
  EXPECT_GE(won, 150);
  EXPECT_GE(lost, 25);
}

// A real deal played by its winning line to twenty moves from the end:
// every combination of options against the oracle.
TEST(Solver, LateTablesOfRealDealsGetTheOraclesAnswer) {
  Oracle oracle;
  for (std::uint32_t seed : {1u, 3u, 9u}) {
    SCOPED_TRACE(seed);
    TableState table = DealForSeed(seed);
    const SolveResult whole = Solve(table);
    ASSERT_TRUE(whole.winnable);
    ASSERT_GT(whole.line.size(), 12u);
    PlayLine(table, std::vector<SolverMove>(whole.line.begin(), whole.line.end() - 12));
    const std::optional<bool> answer = oracle.Winnable(table);
    ASSERT_TRUE(answer.has_value()) << "too big for the oracle";
    EXPECT_TRUE(*answer);
    EXPECT_LE(ExpectTheOraclesAnswer(table, true, 300000), 8);
  }
}

// Whole deals with each pruning but the transpositions off in turn (without
// them a whole deal is out of reach).
TEST(Solver, WholeDealsGetTheSameAnswerWithEachPruningOff) {
  for (const auto& [seed, winnable] : std::vector<std::pair<std::uint32_t, bool>>{{79, false}, {1, true}, {2, true},
                                                                                  {4, true}, {9, true}}) {
    SCOPED_TRACE(seed);
    const TableState table = DealForSeed(seed);
    const std::pair<const char*, bool SolverOptions::*> each[] = {
        {"earlyGoal", &SolverOptions::earlyGoal}, {"forcedJoins", &SolverOptions::forcedJoins},
        {"reserveRules", &SolverOptions::reserveRules}, {"skipUselessMoves", &SolverOptions::skipUselessMoves}};
    for (const auto& [name, option] : each) {
      SolverOptions o;
      o.*option = false;
      const SolveResult r = Solve(table, o);
      EXPECT_EQ(r.winnable, winnable) << name;
      if (r.winnable) {
        TableState played = table;
        EXPECT_TRUE(PlayLine(played, r.line)) << name;
      }
    }
  }
}

// The pruning keeps the search small: a pruning that silently stopped
// working would let these grow (the bounds are some 20 % above what the
// search takes today).
TEST(Solver, FixedDealsAreDecidedWithinTheirBoundsOfStates) {
  const std::pair<std::uint32_t, std::uint64_t> bounds[] = {{79, 2700}, {13827, 240000}, {1696, 175000},
                                                            {1, 30},    {7, 240}};
  Solver solver;
  for (const auto& [seed, bound] : bounds) {
    const SolveResult r = solver.Solve(DealForSeed(seed));
    EXPECT_LE(r.states, bound) << seed;
  }
}

TEST(Solver, ABudgetOrACancelEndsTheSearchUndecided) {
  const TableState table = DealForSeed(13827);  // unwinnable, and a long search
  Solver solver;
  SolveResult r = solver.Solve(table, {}, SolveLimits{1000, nullptr});
  EXPECT_FALSE(r.decided);
  EXPECT_LE(r.states, 1000u);
  EXPECT_TRUE(r.line.empty());
  std::atomic<bool> cancel{true};
  r = solver.Solve(table, {}, SolveLimits{0, &cancel});
  EXPECT_FALSE(r.decided);
  EXPECT_LE(r.states, 1024u);
  // The same solver decides it in full afterwards.
  r = solver.Solve(table);
  EXPECT_TRUE(r.decided);
  EXPECT_FALSE(r.winnable);
}

TEST(Solver, OneSolverForManyDealsAndTwoOnTwoThreadsAnswerAsFreshOnesDo) {
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t s = 0; s < 40; ++s) seeds.push_back(s);
  std::vector<SolveResult> fresh;
  for (std::uint32_t s : seeds) fresh.push_back(Solve(DealForSeed(s)));
  const auto check = [&](std::size_t from) {
    Solver solver;
    for (std::size_t i = from; i < seeds.size(); i += 2) {
      const SolveResult r = solver.Solve(DealForSeed(seeds[i]));
      EXPECT_EQ(r.winnable, fresh[i].winnable) << seeds[i];
      EXPECT_EQ(r.states, fresh[i].states) << seeds[i];
      EXPECT_EQ(r.line, fresh[i].line) << seeds[i];
    }
  };
  std::thread a(check, 0), b(check, 1);
  a.join();
  b.join();
}

}  // namespace
}  // namespace corvale
