#pragma once

#include <optional>
#include <vector>

#include "game/moves.h"

namespace corvale {

// The steps a player can make on a table, through the game's own Click: a
// click on a face-down stack top (a turn), or a pick-up and a put-down that
// the table takes. For random play in tests and benchmarks.
struct Play {
  Place from;
  std::optional<Place> to;  // none: a turn
};

namespace random_play_detail {
inline std::vector<Place> Places(const TableState& t) {
  std::vector<Place> places;
  for (std::int16_t col = 1; col <= 4; ++col)
    for (std::int16_t row = 1; row <= 4; ++row)
      if (KindOf(col, row) != PlaceKind::NoPlace) places.push_back(Place{col, row});
  for (std::int16_t i = 1; i <= t.ReserveCount; ++i) places.push_back(Place{kReserveColumn, i});
  return places;
}
}  // namespace random_play_detail

inline std::vector<Play> Plays(const TableState& table) {
  using namespace random_play_detail;
  std::vector<Play> plays;
  for (const Place from : Places(table)) {
    TableState t = table;
    THand hand;
    Click(t, hand, from.Col, from.Row);
    if (!hand.Dragging) {
      if (!(t.Arena == table.Arena)) plays.push_back(Play{from, std::nullopt});
      continue;
    }
    for (const Place to : Places(table)) {
      if (to.Col == kReserveColumn || to == from) continue;
      TableState moved = t;
      THand held = hand;
      Click(moved, held, to.Col, to.Row);
      if (!held.Dragging && !(moved.Arena == table.Arena)) plays.push_back(Play{from, to});
    }
  }
  return plays;
}

// Makes `play` on `table` (a won table is left as it is: no deal follows).
inline void MakePlay(TableState& table, const Play& play) {
  THand hand;
  Click(table, hand, play.from.Col, play.from.Row);
  if (play.to) Click(table, hand, play.to->Col, play.to->Row);
}

}  // namespace corvale
