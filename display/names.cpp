#include "display/names.h"

namespace corvale {
namespace {

const char* RankName(int rank) {
  static const char* const kNames[] = {"",  "Ace", "2", "3",  "4",    "5",     "6",
                                       "7", "8",   "9", "10", "Jack", "Queen", "King"};
  return rank >= 1 && rank <= 13 ? kNames[rank] : "no card";
}

const char* SuitName(int suit) {
  static const char* const kNames[] = {"", "spades", "hearts", "clubs", "diamonds"};
  return suit >= 1 && suit <= 4 ? kNames[suit] : "no suit";
}

std::string Where(const TableState& table, int col, int row) {
  switch (KindOf(col, row)) {
    case PlaceKind::CourtCell: return col == 1 ? "court cell, left" : "court cell, right";
    case PlaceKind::BuildPile: return "build pile, column " + std::to_string(col) + ", row " + std::to_string(row);
    case PlaceKind::StackPile: return "stack, column " + std::to_string(col) + ", row " + std::to_string(row);
    case PlaceKind::Reserve:
      return "reserve card " + std::to_string(row) + " of " + std::to_string(table.ReserveCount);
    case PlaceKind::NoPlace: break;
  }
  return "no place";
}

std::string What(const TableState& table, int col, int row, bool dealt) {
  if (col == kReserveColumn) return row >= 1 && row <= table.ReserveCount ? CardName(table.Deck[row]) : "empty";
  if (!dealt) return "not dealt";
  const TPile& pile = table.At(col, row);
  if (pile.Empty || (pile.IsStack && (pile.TopIndex < 1 || pile.TopIndex > 6))) return "empty";
  if (pile.IsStack) {
    const int cards = 7 - pile.TopIndex;
    if (!pile.FaceUp) return "face down, " + std::to_string(cards) + (cards == 1 ? " card" : " cards");
    const std::string top = CardName(pile.Cards[pile.TopIndex]) + " face up";
    return cards == 1 ? top : top + ", " + std::to_string(cards - 1) + " more below";
  }
  if (pile.Base.Rank == pile.Top.Rank) return CardName(pile.Base);
  return std::string(RankName(pile.Base.Rank)) + " to " + RankName(pile.Top.Rank) + " of " + SuitName(pile.Base.Suit);
}

}  // namespace

std::string CardName(TCard card) { return std::string(RankName(card.Rank)) + " of " + SuitName(card.Suit); }

std::string HintName(const TableState& table, int fromCol, int fromRow, int toCol, int toRow) {
  if (toCol == 0) return "Hint: turn up " + Where(table, fromCol, fromRow);
  std::string hand;
  if (fromCol == kReserveColumn) {
    hand = CardName(table.Deck[fromRow]);
  } else if (const TPile& pile = table.At(fromCol, fromRow); pile.IsStack) {
    hand = CardName(pile.Cards[pile.TopIndex]);
  } else {
    hand = What(table, fromCol, fromRow, true);
  }
  return "Hint: " + hand + ", " + Where(table, fromCol, fromRow) + ", to " + Where(table, toCol, toRow);
}

std::string PlaceName(const TableState& table, const THand& hand, int col, int row, bool dealt) {
  std::string name = What(table, col, row, dealt) + ", " + Where(table, col, row);
  if (hand.Dragging && hand.SrcCol == col && hand.SrcRow == row) name += ", picked up";
  return name;
}

}  // namespace corvale
