#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/deal.h"

namespace corvale {
namespace {

std::set<int> CardsOnTable(const TableState& t) {
  std::set<int> seen;
  for (int col = 2; col <= 3; ++col)
    for (int row = 2; row <= 4; ++row)
      for (int k = 1; k <= 6; ++k) seen.insert(OrderedIndex(t.At(col, row).Cards[k]));
  for (int i = 1; i <= t.ReserveCount; ++i) seen.insert(OrderedIndex(t.Deck[i]));
  return seen;
}

TEST(Deal, StateBeforeFirstDealIsAllZero) {
  const TableState t;
  EXPECT_EQ(t.ReserveCount, 0);
  EXPECT_EQ(t.Score, 0);
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      EXPECT_FALSE(p.Empty || p.IsStack || p.FaceUp || p.Outline);
      EXPECT_EQ(p.Top, TCard{});
      EXPECT_EQ(p.Base, TCard{});
      EXPECT_EQ(p.TopIndex, 0);
    }
  }
  for (int i = 1; i <= 52; ++i) EXPECT_EQ(t.Deck[i], TCard{});
}

TEST(Deal, LaysOutStacksFromTheEndOfTheDeckAndAReserveOf16) {
  ScriptedRandom random;
  random.Seed(7);
  TableState t;
  t.Score = 123;
  DealTable(t, random);

  EXPECT_EQ(t.Score, 0);
  EXPECT_EQ(t.ReserveCount, 16);
  EXPECT_EQ(CardsOnTable(t).size(), 52u);

  // (2,2) takes Deck[52] down to Deck[47], (2,3) the next six, and so on;
  // slots 17 to 52 keep the shuffled order, only 1 to 16 are regrouped.
  int n = 52;
  for (int col = 2; col <= 3; ++col) {
    for (int row = 2; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      for (int k = 1; k <= 6; ++k) EXPECT_EQ(p.Cards[k], t.Deck[n--]) << col << "," << row << " k" << k;
      EXPECT_FALSE(p.Empty);
      EXPECT_FALSE(p.FaceUp);
      EXPECT_TRUE(p.IsStack);
      EXPECT_TRUE(p.Outline);
      EXPECT_EQ(p.TopIndex, 1);
    }
  }
  EXPECT_EQ(n, 16);

  for (int row = 1; row <= 4; ++row) {
    for (int col : {1, 4}) {
      EXPECT_TRUE(t.At(col, row).Empty);
      EXPECT_TRUE(t.At(col, row).Outline);
      EXPECT_FALSE(t.At(col, row).IsStack);
    }
  }
  for (int col : {2, 3}) {
    EXPECT_TRUE(t.At(col, 1).Empty);
    EXPECT_FALSE(t.At(col, 1).Outline);
  }
}

TEST(Deal, ReserveIsGroupedBySuitInShuffledOrder) {
  for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
    ScriptedRandom a, b;
    a.Seed(seed);
    b.Seed(seed);
    TDeck shuffled;
    CreateDeck(shuffled, a);
    TableState t;
    DealTable(t, b);

    std::vector<TCard> expected;
    for (std::int8_t suit = 1; suit <= 4; ++suit)
      for (int i = 1; i <= 16; ++i)
        if (shuffled[i].Suit == suit) expected.push_back(shuffled[i]);
    std::vector<TCard> reserve;
    for (int i = 1; i <= t.ReserveCount; ++i) reserve.push_back(t.Deck[i]);
    EXPECT_EQ(reserve, expected) << "seed " << seed;
  }
}

TEST(Deal, CardsLandingOnTheAcesFirstSlotStillMakeAPermutation) {
  // The Ace of spades goes to slot 1 and still reads as a free slot, so the
  // Two of spades takes slot 1 as well; the Ace ends up in the one slot left.
  ScriptedRandom random;
  random.Queue(0);
  random.Queue(0);
  for (int v = 1; v < 51; ++v) random.Queue(v);
  TDeck deck;
  CreateDeck(deck, random);
  EXPECT_EQ(deck[1], (TCard{kSpade, 2}));
  EXPECT_EQ(deck[52], (TCard{kSpade, kAce}));
  std::set<int> seen;
  for (int i = 1; i <= 52; ++i) seen.insert(OrderedIndex(deck[i]));
  EXPECT_EQ(seen.size(), 52u);
}

TEST(Deal, TakenSlotsAreDrawnAgain) {
  ScriptedRandom random;
  random.Queue(5);             // Ace of spades -> slot 6
  random.Queue(9);             // Two -> slot 10
  random.Queue(9);             // Three: slot 10 is taken, draw again
  random.Queue(11);            // -> slot 12
  TDeck deck;
  CreateDeck(deck, random);
  EXPECT_EQ(deck[10], (TCard{kSpade, 2}));
  EXPECT_EQ(deck[12], (TCard{kSpade, 3}));
}

TEST(Deal, EveryDealStartsFromTheOrderedDeck) {
  ScriptedRandom random;
  const std::vector<int> values = {3, 17, 40, 8, 51, 0, 22};
  for (int v : values) random.Queue(v);
  random.Seed(5);
  TableState first;
  DealTable(first, random);

  // A second table, already played on, dealt from the same random values.
  ScriptedRandom again;
  for (int v : values) again.Queue(v);
  again.Seed(5);
  TableState second;
  DealTable(second, random);  // a different game first
  second.Score = 77;
  second.At(1, 2).Empty = false;
  DealTable(second, again);
  EXPECT_EQ(second.Deck, first.Deck);
  EXPECT_EQ(second.Arena, first.Arena);
}

TEST(Deal, NewArenaResetsFlagsOnly) {
  TArena arena;
  arena[1][2].Top = TCard{kHeart, 9};
  arena[2][3].TopIndex = 4;
  NewArena(arena);
  EXPECT_EQ(arena[1][2].Top, (TCard{kHeart, 9}));
  EXPECT_EQ(arena[2][3].TopIndex, 4);
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = arena[col][row];
      EXPECT_TRUE(p.Empty);
      EXPECT_TRUE(p.FaceUp);
      EXPECT_EQ(p.IsStack, col == 2 || col == 3);
      EXPECT_EQ(p.Outline, !(row == 1 && (col == 2 || col == 3)));
    }
  }
}

// Over many deals from a fixed seed every card reaches every deck position
// about equally often. The seed is fixed, so the statistic is the same on
// every run: the bounds cannot flake, they only catch a biased shuffle.
TEST(Deal, EveryCardReachesEveryPositionEquallyOften) {
  constexpr int kDeals = 52 * 200;
  std::vector<std::vector<int>> count(53, std::vector<int>(53, 0));
  SeededRandom random(20261222);
  TDeck deck;
  for (int d = 0; d < kDeals; ++d) {
    CreateDeck(deck, random);
    for (int pos = 1; pos <= 52; ++pos) ++count[static_cast<std::size_t>(OrderedIndex(deck[pos]))][static_cast<std::size_t>(pos)];
  }
  const double expected = kDeals / 52.0;
  double total = 0;
  for (int card = 1; card <= 52; ++card) {
    double perCard = 0;
    for (int pos = 1; pos <= 52; ++pos) {
      const double diff = count[static_cast<std::size_t>(card)][static_cast<std::size_t>(pos)] - expected;
      perCard += diff * diff / expected;
    }
    // 51 degrees of freedom: mean 51, standard deviation about 10.
    EXPECT_LT(perCard, 51 + 6 * 10.1) << "card " << card;
    total += perCard;
  }
  // 51 x 51 degrees of freedom: mean 2601, standard deviation about 72.
  EXPECT_LT(total, 2601 + 5 * 72.1);
  EXPECT_GT(total, 2601 - 5 * 72.1);
}

TEST(Deal, ShuffleValuesReproduceAnyDeck) {
  SeededRandom random(3);
  TDeck target;
  CreateDeck(target, random);
  const auto values = ShuffleValuesFor(target);
  ASSERT_TRUE(values.has_value());
  ScriptedRandom scripted;
  for (int v : *values) scripted.Queue(v);
  TDeck dealt;
  CreateDeck(dealt, scripted);
  EXPECT_EQ(dealt, target);
  EXPECT_EQ(scripted.Pending(), 0u);

  TDeck duplicate = target;
  duplicate[2] = duplicate[1];
  EXPECT_FALSE(ShuffleValuesFor(duplicate).has_value());
  TDeck zero = target;
  zero[52] = TCard{};
  EXPECT_FALSE(ShuffleValuesFor(zero).has_value());
}

}  // namespace
}  // namespace corvale
