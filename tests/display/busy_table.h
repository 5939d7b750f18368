#pragma once

#include "game/deal.h"
#include "game/random.h"

namespace corvale {

// A dealt table at its busiest: six full stacks, a full reserve, every
// build pile holding a run of twelve and both court cells Jack to King.
inline TableState BusyTable() {
  TableState t;
  SeededRandom random(1);
  DealTable(t, random);
  for (int col : {1, 4}) {
    for (int row = 2; row <= 4; ++row) {
      TPile& p = t.At(col, row);
      p.Empty = false;
      p.Base = TCard{static_cast<std::int8_t>(row - 1), 1};
      p.Top = TCard{static_cast<std::int8_t>(row - 1), 12};
    }
    TPile& court = t.At(col, 1);
    court.Empty = false;
    court.Base = TCard{4, 11};
    court.Top = TCard{4, 13};
  }
  return t;
}

}  // namespace corvale
