#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/moves.h"
#include "game/table.h"

namespace corvale {

// One step of a game: what it did (a card turned up, a move, a court
// cell's charge, the key f, a restart) and the table before and after it.
struct Step {
  TableState before;
  TableState after;
  Outcome what;
};

// The game in progress as one value: the table and the hand, the undo and
// redo histories, whether a game is dealt, and what a resumed game and the
// statistics need: the table it was dealt, its identity, and whether a step
// was ever made in it. The session drives it with places and commands;
// each call returns what it did, and what changed is read from the tables
// before and after (ChangedPlaces).
//
// A step is an event of play (a click, the key f) that changes the table
// or the score of a dealt game, or a restart. Picking a card up or dropping
// it is none. Every step goes on the undo history with the table before it,
// and a new step empties the redo history. Nothing before the first deal
// is a step, and a deal starts both histories afresh.
class Game {
 public:
  const TableState& Table() const { return table_; }
  const THand& Hand() const { return hand_; }
  bool Dealt() const { return dealt_; }
  // A step was made since the deal (one undone since, or a restart, too):
  // ending the game now counts it as played.
  bool Played() const { return played_; }
  std::uint64_t Id() const { return id_; }
  // The deal's number (RandomSource), or none for a deck dealt another way
  // (a scripted shuffle).
  std::optional<std::uint32_t> DealNumber() const { return number_; }
  // The table as it was dealt, which Restart brings back.
  const TableState& DealtTable() const { return dealtTable_; }
  // Sends the card or run a click on `from` would pick up to the first
  // place that takes it (SendHomeTarget), as the two clicks would: one step,
  // scored and undone as they are. With nowhere to go nothing changes and
  // the outcome is Nowhere (or None where a click picks nothing up); with a
  // hand held, nothing happens (the session drops it first).
  Outcome SendHome(Place from);

  // The events of play, by the move rules. A winning click is a step like
  // any other; the game it won stays on the table for its caller to end.
  Outcome Click(Place place);
  Outcome PressKey(char32_t key);
  // Drops a held hand with no put-down, as a click on nothing does.
  Outcome DropHand();
  // Pointer movement: true when the drag rectangle moves to (x, y).
  bool TrackPointer(int x, int y);

  // A new game on `dealt`, a table just dealt (deal `number`, when it is a
  // numbered deal), with its identity. A held hand is dropped (from the old
  // table it would duplicate or lose cards).
  void Deal(const TableState& dealt, std::uint64_t id, std::optional<std::uint32_t> number = std::nullopt);

  // The deal again from its dealt table, score 0, as one step. Nothing
  // (and false) while the table is the dealt table already.
  bool CanRestart() const;
  bool Restart();

  // Undo takes the last step back; Redo makes again what the last undo took
  // back (all the steps of an UndoSteps at once). Each drops a held hand
  // and returns the steps, in the order they were made (none: nothing to
  // take back or make again).
  bool CanUndo() const { return dealt_ && !undo_.empty(); }
  bool CanRedo() const { return dealt_ && !redo_.empty(); }
  std::vector<Step> Undo() { return UndoSteps(1); }
  std::vector<Step> UndoSteps(std::size_t count);
  std::vector<Step> Redo();

  // The histories: the steps that Undo takes back, the last one last; and
  // the groups that Redo makes again, the next one last (each group's
  // steps in the order they were made).
  const std::vector<Step>& UndoHistory() const { return undo_; }
  const std::vector<std::vector<Step>>& RedoHistory() const { return redo_; }

  // A game put together again by a reader of the game file (game_file.h),
  // which checked every part of it.
  static Game Resumed(const TableState& dealtTable, const TableState& table, std::uint64_t id, bool played,
                      std::vector<Step> undo, std::vector<std::vector<Step>> redo,
                      std::optional<std::uint32_t> number = std::nullopt);

 private:
  // An event of play changed the table: a step, unless nothing is dealt.
  void Record(const TableState& before, const Outcome& what);

  TableState table_;
  THand hand_;
  bool dealt_ = false;
  bool played_ = false;
  std::uint64_t id_ = 0;
  std::optional<std::uint32_t> number_;
  TableState dealtTable_;
  std::vector<Step> undo_;
  std::vector<std::vector<Step>> redo_;
};

// Every grid place whose pile differs between the two tables, column by
// column, then the reserve (Col 5, Row 1) when it differs: what a window
// redraws after an event.
std::vector<Place> ChangedPlaces(const TableState& before, const TableState& after);

}  // namespace corvale
