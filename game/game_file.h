#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/game.h"

namespace corvale {

// A game in progress written out, to be resumed at the next start: a text
// file of lines, with a header that names the file and its version and an
// end line. It holds the game's identity, its place in the order games were
// kept (the highest is resumed first), whether a step was made in it, its
// deal's number (or none), the table it was dealt (every field, stale ones too),
// its steps in the order they were made (what each did and from where to
// where), how many of them are undone (with the groups one Redo makes
// again), and the table as it stands:
//
//   corvale game 2
//   identity 89ab01cd23ef4567
//   saved 17
//   played 1
//   deal 1234567
//   dealt <table>
//   steps 2
//   step moved 5 1 1 2
//   step turned 2 2 0 0
//   undone 1 1
//   table <table>
//   end
//
// A table is one line of numbers: the score, the reserve's count, the 52
// cards of the deck (S:R, 0:0 for no card), then the 16 places (Col 1 Row 1,
// Col 1 Row 2, ...), each its Top and Base, its four flags (IsStack FaceUp
// Empty Outline, as 0 or 1), its TopIndex and its six cards.
//
// The reader trusts nothing: every table is checked as the rules need it
// (CheckTable), the steps are made again by the game's own rules from the
// dealt table, each must do what the file says it did, and the table they
// lead to must be the one written. A file of version 1 (no deal line: no
// number) is read too.
inline constexpr int kGameFileVersion = 2;
inline constexpr std::size_t kLargestGameFile = 8 * 1024 * 1024;

std::string WriteGameFile(const Game& game, std::int64_t savedAt);

struct ReadGame {
  Game game;
  std::int64_t savedAt = 0;
};
// The game, or nothing with `why` saying what is wrong with the text: not
// a game file, one of a later version, cut short, or a table or a step
// that breaks the rules.
std::optional<ReadGame> ReadGameFile(const std::string& text, std::string& why);

// Just the time a game file was written (to pick the newest), or nothing
// for a text that is not a game file of this version.
std::optional<std::int64_t> GameFileSavedAt(const std::string& text);
// Just the identity of the game a game file holds, or nothing likewise.
std::optional<std::uint64_t> GameFileIdentity(const std::string& text);

// Whether a table is one the rules can lead to from a deal, field by field:
// every card a card (or, in a slot that holds none, the zero card), every
// flag and index in range, each place of the kind its position gives, runs
// of one suit in order, the cards on the table distinct and the ones that
// are not whole suits (runs that were completed).
bool CheckTable(const TableState& table, std::string& why);

}  // namespace corvale
