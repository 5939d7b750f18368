#pragma once

#include <string>

#include "game/moves.h"
#include "game/table.h"

namespace corvale {

// What a screen reader says of a card: "Ace of spades", "7 of hearts",
// "10 of clubs", "Queen of diamonds".
std::string CardName(TCard card);

// What a screen reader says of the place (Col, Row) (Col 5: a reserve
// card, by its position): "<content>, <place>", and ", picked up" after it
// for the place a held hand came from.
//   place:   "court cell, left", "build pile, column 1, row 2",
//            "stack, column 2, row 3", "reserve card 5 of 12"
//   content: a card; a run, "Ace to 4 of clubs"; a stack face down, "face
//            down, 6 cards"; a stack face up, "7 of hearts face up, 4 more
//            below" (just "7 of hearts face up" with nothing below);
//            "empty"; and every grid place before the first deal (`dealt`
//            false), whatever was clicked or turned, "not dealt".
std::string PlaceName(const TableState& table, const THand& hand, int col, int row, bool dealt);

// What a screen reader says of a hint: the hand to pick up, where it is and
// where it goes, "Hint: 7 of hearts, reserve card 3 of 12, to build pile,
// column 1, row 2"; or for a face-down stack card to turn up (`toCol` 0),
// "Hint: turn up stack, column 2, row 3".
std::string HintName(const TableState& table, int fromCol, int fromRow, int toCol, int toRow);

}  // namespace corvale
