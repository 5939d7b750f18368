#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/random.h"
#include "game/table.h"

namespace corvale {

// Fills the deck in order (spades, hearts, clubs, diamonds; Ace to King in
// each) and shuffles it by scattering every card into a free slot of a
// scratch array, drawing again while the drawn slot is taken.
void CreateDeck(TDeck& Deck, RandomSource& random);

// Resets the flags of the 16 grid places; cards and indexes keep their values.
void NewArena(TArena& Arena);

// The table part of a deal: shuffle, score 0, reset the grid, lay six cards
// on each stack pile from the end of the deck, and group the first 16 cards
// into the reserve by suit. The caller redraws the table afterwards.
void DealTable(TableState& table, RandomSource& random);

// The deal of a game whose random source is seeded with `seed` and given no
// queued values: the table corvale-trace's `seed SEED` and `deal` give, by
// which corvale-solve and the tests name deals.
TableState DealForSeed(std::uint32_t seed);

// The 52 raw random values (each in [0, 52)) that make CreateDeck produce
// exactly `target`, or nothing when `target` is not a permutation of the deck.
std::optional<std::array<int, 52>> ShuffleValuesFor(const TDeck& target);

// The position of a card in the ordered deck: 1 for the Ace of spades,
// 52 for the King of diamonds.
constexpr int OrderedIndex(TCard card) { return (card.Suit - 1) * 13 + card.Rank; }

}  // namespace corvale
