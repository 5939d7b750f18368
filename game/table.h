#pragma once

#include <cstdint>

#include "game/card.h"

namespace corvale {

// One place of the four-by-four grid. A build pile or court cell holds one
// run by its end cards (Base lowest, Top highest, same suit); a stack pile
// holds up to six cards, Cards[TopIndex] on top, TopIndex 7 once used up.
struct TPile {
  TCard Top;
  TCard Base;
  bool IsStack = false;
  bool FaceUp = false;
  bool Empty = false;
  bool Outline = false;
  Array1<TCard, 1, 6> Cards;
  std::int8_t TopIndex = 0;

  friend bool operator==(const TPile&, const TPile&) = default;
};

using TArena = Array1<Array1<TPile, 1, 4>, 1, 4>;  // Arena[Col][Row]
using TDeck = Array1<TCard, 1, 52>;

constexpr int kReserveColumn = 5;

// A place as a click names it: Col 1-4 the grid, 5 the reserve, 0 none; Row
// 1-4 in the grid, the card's position in the reserve, 0 none.
struct Place {
  std::int16_t Col = 0;
  std::int16_t Row = 0;
  friend bool operator==(const Place&, const Place&) = default;
};
constexpr int kFullReserve = 16;

// The whole table of the one running game. Value-initialised it is the
// state before the first deal: every flag false, every card the zero card.
//
// Cards are held by value in these fixed arrays, so nothing is allocated
// per card: a slot "gets its cell" simply by being written.
struct TableState {
  TArena Arena;
  TDeck Deck;                     // Deck[1..ReserveCount] is the reserve, top first
  std::int16_t ReserveCount = 0;  // 0 to 16
  std::int32_t Score = 0;         // may dip below 0 within a click

  TPile& At(int col, int row) { return Arena[col][row]; }
  const TPile& At(int col, int row) const { return Arena[col][row]; }
};

// The reserve as a player sees it: its cards, not the deck's stale cells
// past its end.
inline bool SameReserve(const TableState& a, const TableState& b) {
  if (a.ReserveCount != b.ReserveCount) return false;
  for (int i = 1; i <= a.ReserveCount; ++i)
    if (!(a.Deck[i] == b.Deck[i])) return false;
  return true;
}

// The same cards in the same places, whatever the score: what the solver's
// verdict depends on.
inline bool SameCards(const TableState& a, const TableState& b) { return a.Arena == b.Arena && SameReserve(a, b); }

// The places, the reserve and the score as a player sees them.
inline bool SameTable(const TableState& a, const TableState& b) { return a.Score == b.Score && SameCards(a, b); }

// The fixed kind of each grid position.
enum class PlaceKind { NoPlace, CourtCell, BuildPile, StackPile, Reserve };

// The two grid positions between the court cells that are no places:
// nothing lies or is drawn there, and a click there is refused.
constexpr bool IsNoPlace(int col, int row) { return row == 1 && (col == 2 || col == 3); }

constexpr PlaceKind KindOf(int col, int row) {
  if (col == kReserveColumn) return PlaceKind::Reserve;
  if (col < 1 || col > 4 || row < 1 || row > 4 || IsNoPlace(col, row)) return PlaceKind::NoPlace;
  const bool outer = col == 1 || col == 4;
  if (row == 1) return PlaceKind::CourtCell;
  return outer ? PlaceKind::BuildPile : PlaceKind::StackPile;
}

}  // namespace corvale
