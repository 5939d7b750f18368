/*
 * Makes a game playable, undoable and restartable by wrapping the free move functions of the same
 * names. A play event copies the table, lets the move function change table_ and hand_, and passes
 * the copy to Record, which decides by comparison whether a step was made. Undo and redo do not
 * run the rules: they put back the whole tables stored in the steps.
 */
#include "game/game.h"

#include <utility>

namespace corvale {

std::vector<Place> ChangedPlaces(const TableState& before, const TableState& after) {
  std::vector<Place> changed;
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row)
      if (!(before.At(col, row) == after.At(col, row)))
        changed.push_back(Place{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)});
  if (!SameReserve(before, after)) changed.push_back(Place{kReserveColumn, 1});
  return changed;
}

void Game::Record(const TableState& before, const Outcome& what) {
  // A click that only picks a card up leaves the table equal, so it returns here and the redo
  // history survives it.
  if (!dealt_ || SameTable(before, table_)) return;
  undo_.push_back(Step{before, table_, what});
  redo_.clear();
  played_ = true;
}

Outcome Game::Click(Place place) {
  const TableState before = table_;
  const Outcome out = corvale::Click(table_, hand_, place.Col, place.Row);
  Record(before, out);
  return out;
}

Outcome Game::SendHome(Place from) {
  if (hand_.Dragging) return {};
  const std::optional<Place> home = SendHomeTarget(table_, from);
  if (!home) {
    Outcome out;
    out.from = from;
    if (PicksUp(table_, hand_, from.Col, from.Row)) {
      // The hand a click would pick up, named and left where it is.
      TableState copy = table_;
      THand hand;
      corvale::PickUp(copy, hand, from.Col, from.Row);
      out = Outcome{Outcome::Kind::Nowhere, hand.HandBase, hand.HandTop, from, {}};
    }
    return out;
  }
  // The first click only fills the hand; the second changes the table and records the single step.
  Click(from);
  return Click(*home);
}

Outcome Game::PressKey(char32_t key) {
  const TableState before = table_;
  const Outcome out = corvale::PressKey(table_, key);
  Record(before, out);
  return out;
}

Outcome Game::DropHand() {
  Outcome out;
  if (hand_.Dragging)
    out = Outcome{Outcome::Kind::Dropped, hand_.HandBase, hand_.HandTop, Place{hand_.SrcCol, hand_.SrcRow}, {}};
  corvale::DropHand(hand_);
  return out;
}

bool Game::TrackPointer(int x, int y) { return corvale::TrackPointer(hand_, x, y); }

void Game::Deal(const TableState& dealt, std::uint64_t id, std::optional<std::uint32_t> number) {
  corvale::DropHand(hand_);
  table_ = dealt;
  dealtTable_ = dealt;
  dealt_ = true;
  played_ = false;
  id_ = id;
  number_ = number;
  undo_.clear();
  redo_.clear();
}

bool Game::CanRestart() const { return dealt_ && !SameTable(table_, dealtTable_); }

bool Game::Restart() {
  if (!CanRestart()) return false;
  corvale::DropHand(hand_);
  const TableState before = table_;
  table_ = dealtTable_;
  Outcome what;
  what.kind = Outcome::Kind::Restarted;
  // CanRestart has made the same comparison as Record, so the step is sure to be added and can be
  // undone like a move.
  Record(before, what);
  return true;
}

std::vector<Step> Game::UndoSteps(std::size_t count) {
  if (!dealt_ || count == 0 || count > undo_.size()) return {};
  corvale::DropHand(hand_);
  // With steps 1, 2, 3 and a count of 2, steps 2 and 3 leave together, the table becomes the one
  // before step 2, and one redo group holds both.
  std::vector<Step> taken(undo_.end() - static_cast<std::ptrdiff_t>(count), undo_.end());
  undo_.resize(undo_.size() - count);
  table_ = taken.front().before;
  redo_.push_back(taken);
  return taken;
}

std::vector<Step> Game::Redo() {
  if (!CanRedo()) return {};
  corvale::DropHand(hand_);
  std::vector<Step> group = std::move(redo_.back());
  redo_.pop_back();
  undo_.insert(undo_.end(), group.begin(), group.end());
  table_ = group.back().after;
  return group;
}

Game Game::Resumed(const TableState& dealtTable, const TableState& table, std::uint64_t id, bool played,
                   std::vector<Step> undo, std::vector<std::vector<Step>> redo, std::optional<std::uint32_t> number) {
  // Nothing is checked here: the caller must pass histories that agree with the table. The hand
  // starts fresh.
  Game game;
  game.dealt_ = true;
  game.dealtTable_ = dealtTable;
  game.id_ = id;
  game.number_ = number;
  game.played_ = played;
  game.table_ = table;
  game.undo_ = std::move(undo);
  game.redo_ = std::move(redo);
  return game;
}

}  // namespace corvale
