#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/game.h"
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

// What a screen reader says of a hand: one card by its name, a run as
// "Ace to 4 of clubs".
std::string HandName(TCard base, TCard top);

// What a screen reader is told of a hint: the step and both places, "Hint:
// move the 7 of hearts, reserve card 3 of 12, to build pile, column 1, row
// 2."; for a face-down stack card to turn up (`toCol` 0), "Hint: turn up the
// stack at column 2, row 3."
std::string HintName(const TableState& table, int fromCol, int fromRow, int toCol, int toRow);

// What a screen reader is told that an event of play did, in the words of
// the place names, without the score: "7 of hearts turned up.", "Picked up
// Ace of diamonds, reserve card 11 of 16.", "Ace of diamonds on build pile,
// column 1, row 2.", "Ace to King of hearts completed.", "The stack at
// column 3, row 2 does not take the 2 of clubs. Dropped.", "Dropped.",
// "Every top card turned up."; a court cell's charge follows as "Charged
// 10.". `before` is the table the event met. Nothing for an event that
// did nothing.
std::string OutcomeWords(const Outcome& what, const TableState& before, bool dealt);
// The key f: what it turned up, place by place in reading order, "Turned
// up: 7 of hearts, stack, column 2, row 3; 5 of clubs, stack, column 3,
// row 3."; "Nothing turned up." when no card lay face down. `before` is the
// table the key met.
std::string TurnedUpWords(const TableState& before);
// What a step taken back undid, where the card went back to: "the 2 of
// spades back to stack, column 2, row 3.", "the 7 of hearts face down again,
// stack, column 2, row 3.", "the cards f turned up face down again.", "the
// restart.", "the charge of 10 points.".
std::string UndoneWords(const Step& step);
// The reserve in one utterance: "Reserve, 3 cards: Ace of spades, 9 of
// hearts, King of clubs." ("The reserve is empty.").
std::string ReserveWords(const TableState& table);
// The table in one utterance: every grid place in reading order, by its
// name, "Table: empty, court cell, left; face down, 6 cards, stack, column
// 2, row 2; ..." ("Nothing is dealt yet: Ctrl+D deals." before a deal).
std::string TableWords(const TableState& table, const THand& hand, bool dealt);
// What the player asks of the game's state (the key i): "Score 120, best
// 300. This game can still be won. Holding the 7 of hearts from reserve
// card 3 of 16. Deal 4001." `verdict` is the verdict's sentence as known
// (empty: not known, and not checked), `deal` the deal's number (none: a
// deal with no number).
struct GameFacts {
  std::int32_t score = 0;
  std::optional<std::int32_t> best;
  std::string verdict;
  std::optional<std::uint32_t> deal;
  bool dealt = false;
};
std::string FactsWords(const TableState& table, const THand& hand, const GameFacts& facts);

// Whether the score belongs after those words: the event changed it, or
// could have (a step), and not for a pick-up or a drop at no cost.
bool OutcomeTellsScore(const Outcome& what);
// " Score N." after what was said.
std::string ScoreWords(std::int32_t score);

}  // namespace corvale
