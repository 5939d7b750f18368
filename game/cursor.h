#pragma once

#include <cstdint>

namespace corvale {

// The keyboard cursor: a place the player can move to with the arrow keys
// and click with Return, Enter or Space. It visits the fourteen grid places
// (never the two no places (2,1) and (3,1)) and the reserve cards 1 to the
// reserve's count; a reserve card is Col 5 and its position as Row, as a
// click names it.
class KeyboardCursor {
 public:
  enum class Arrow { Left, Right, Up, Down };

  bool Shown() const { return shown_; }
  int Col() const { return col_; }
  int Row() const { return row_; }

  // Shows it: on the place the last mouse click hit, when that is one the
  // cursor visits; else where it was last; else on the stack (2,2). A
  // reserve position past the last card becomes the last card; with no
  // reserve left, a reserve position becomes (4,2).
  void Show(int reserveCount);
  void Hide() { shown_ = false; }
  // The place a mouse click hit (Col 0: none), where the cursor shows next.
  void NoteClick(int col, int row);
  // Puts it on a place it visits (a hint's), shown or not.
  void MoveTo(int col, int row) {
    col_ = static_cast<std::int16_t>(col);
    row_ = static_cast<std::int16_t>(row);
    placed_ = true;
  }
  // One arrow key while shown. Up and Down move a row (a card in the
  // reserve), Left and Right a column, skipping the no places, never
  // wrapping; Right from column 4 enters the reserve at its last card, and
  // Left leaves it for column 4 at the row it was entered from (2 if it
  // never was).
  void Move(Arrow arrow, int reserveCount);
  // The reserve has `reserveCount` cards now: a reserve position keeps its
  // number, or the last card's when there are fewer; with none it is (4,2).
  void Follow(int reserveCount);

  // Whether the cursor may stand at (col, row) with that many reserve cards.
  static bool Visits(int col, int row, int reserveCount);

 private:
  bool shown_ = false;
  bool placed_ = false;  // it has stood somewhere before
  std::int16_t col_ = 2, row_ = 2;
  std::int16_t clickCol_ = 0, clickRow_ = 0;
  std::int16_t entryRow_ = 2;  // the row of column 4 the reserve was entered from
};

}  // namespace corvale
