#include "game/cursor.h"

#include <algorithm>

#include "game/table.h"

namespace corvale {

bool KeyboardCursor::Visits(int col, int row, int reserveCount) {
  if (col == kReserveColumn) return row >= 1 && row <= reserveCount;
  return col >= 1 && col <= 4 && row >= 1 && row <= 4 && !IsNoPlace(col, row);
}

void KeyboardCursor::NoteClick(int col, int row) {
  clickCol_ = static_cast<std::int16_t>(col);
  clickRow_ = static_cast<std::int16_t>(row);
}

void KeyboardCursor::Show(int reserveCount) {
  // A reserve card clicked may have gone since: its position still counts
  // (Follow takes it to the last card, or off an empty reserve).
  const bool reserveCard = clickCol_ == kReserveColumn && clickRow_ >= 1;
  if (reserveCard || Visits(clickCol_, clickRow_, reserveCount)) {
    col_ = clickCol_;
    row_ = clickRow_;
  } else if (!placed_) {
    col_ = row_ = 2;
  }
  placed_ = true;
  shown_ = true;
  Follow(reserveCount);
}

void KeyboardCursor::Follow(int reserveCount) {
  if (col_ != kReserveColumn) return;
  if (reserveCount <= 0) {
    col_ = 4;
    row_ = 2;
    return;
  }
  row_ = static_cast<std::int16_t>(std::clamp<int>(row_, 1, reserveCount));
}

void KeyboardCursor::Move(Arrow arrow, int reserveCount) {
  if (col_ == kReserveColumn) {
    switch (arrow) {
      case Arrow::Up: row_ = static_cast<std::int16_t>(std::max(1, row_ - 1)); break;
      case Arrow::Down: row_ = static_cast<std::int16_t>(std::min(reserveCount, row_ + 1)); break;
      case Arrow::Right: break;
      case Arrow::Left:
        col_ = 4;
        row_ = entryRow_;
        break;
    }
    Follow(reserveCount);
    return;
  }
  int col = col_, row = row_;
  const int dc = arrow == Arrow::Left ? -1 : arrow == Arrow::Right ? 1 : 0;
  const int dr = arrow == Arrow::Up ? -1 : arrow == Arrow::Down ? 1 : 0;
  if (arrow == Arrow::Right && col == 4) {
    if (reserveCount <= 0) return;
    entryRow_ = static_cast<std::int16_t>(row);
    col_ = kReserveColumn;
    row_ = static_cast<std::int16_t>(reserveCount);  // the last card, the one shown whole
    return;
  }
  // One step, and over a no place if that is where the step lands.
  for (col += dc, row += dr; col >= 1 && col <= 4 && row >= 1 && row <= 4; col += dc, row += dr) {
    if (!IsNoPlace(col, row)) {
      col_ = static_cast<std::int16_t>(col);
      row_ = static_cast<std::int16_t>(row);
      return;
    }
  }
}

}  // namespace corvale
