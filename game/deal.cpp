#include "game/deal.h"

namespace corvale {
namespace {

// A free scratch slot holds (1, 1). It is also the Ace of spades, the first
// card scattered; whichever slot still reads (1, 1) at the end is that Ace,
// so the result is always a permutation.
constexpr TCard kFreeSlot{1, 1};

}  // namespace

void CreateDeck(TDeck& Deck, RandomSource& random) {
  Array1<TCard, 1, 52> scratch;
  int i = 1;
  for (std::int8_t suit = 1; suit <= 4; ++suit) {
    for (std::int8_t rank = 1; rank <= 13; ++rank) {
      Deck[i] = TCard{suit, rank};
      scratch[i] = kFreeSlot;
      ++i;
    }
  }
  // Before card j is placed, 54 - j slots still read (1, 1) (never fewer
  // than two), so the redrawing always ends.
  for (int j = 1; j <= 52; ++j) {
    int k;
    do {
      k = random.Next(52) + 1;
    } while (scratch[k] != kFreeSlot);
    scratch[k] = Deck[j];
  }
  for (int j = 1; j <= 52; ++j) Deck[j] = scratch[j];
}

void NewArena(TArena& Arena) {
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      TPile& pile = Arena[col][row];
      pile.Outline = !IsNoPlace(col, row);  // nothing is ever drawn on a no place
      pile.Empty = true;
      pile.FaceUp = true;
      pile.IsStack = col == 2 || col == 3;
    }
  }
}

void DealTable(TableState& table, RandomSource& random) {
  CreateDeck(table.Deck, random);
  table.Score = 0;
  NewArena(table.Arena);

  int n = 52;
  for (int col = 2; col <= 3; ++col) {
    for (int row = 2; row <= 4; ++row) {
      TPile& pile = table.Arena[col][row];
      for (int k = 1; k <= 6; ++k) pile.Cards[k] = table.Deck[n--];
      pile.Empty = false;
      pile.FaceUp = false;
      pile.TopIndex = 1;
    }
  }

  // Group the first 16 cards by suit, keeping the shuffled order within each.
  Array1<TCard, 1, kFullReserve> buffer;
  table.ReserveCount = 0;
  for (std::int8_t suit = 1; suit <= 4; ++suit) {
    for (int i = 1; i <= kFullReserve; ++i) {
      if (table.Deck[i].Suit == suit) buffer[++table.ReserveCount] = table.Deck[i];
    }
  }
  for (int i = 1; i <= kFullReserve; ++i) table.Deck[i] = buffer[i];
}

TableState DealForSeed(std::uint32_t seed) {
  ScriptedRandom random;
  random.Seed(seed);
  TableState table;
  DealTable(table, random);
  return table;
}

std::optional<std::array<int, 52>> ShuffleValuesFor(const TDeck& target) {
  // Where each card of the ordered deck must land.
  std::array<int, 53> slotOf{};
  for (int pos = 1; pos <= 52; ++pos) {
    const TCard card = target[pos];
    if (card.Suit < 1 || card.Suit > 4 || card.Rank < 1 || card.Rank > 13) return std::nullopt;
    const int index = OrderedIndex(card);
    if (slotOf[static_cast<std::size_t>(index)] != 0) return std::nullopt;
    slotOf[static_cast<std::size_t>(index)] = pos;
  }
  // Card j is scattered j-th; sending the Ace of spades first to its own
  // final slot keeps that slot looking free, and no later card aims at it,
  // so every draw is accepted at once.
  std::array<int, 52> values{};
  for (int j = 1; j <= 52; ++j) values[static_cast<std::size_t>(j - 1)] = slotOf[static_cast<std::size_t>(j)] - 1;
  return values;
}

}  // namespace corvale
