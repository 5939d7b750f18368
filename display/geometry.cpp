#include "display/geometry.h"

namespace corvale {
namespace {

// Narrowing to 16 bits wraps (well defined since C++20), as the layout's
// 16-bit arithmetic does.
constexpr std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

constexpr Point P(int x, int y) { return Point{I16(x), I16(y)}; }

}  // namespace

std::int16_t ColumnWidth(int clientWidth) { return I16(I16(clientWidth) / 5); }

Point Anchor(int clientWidth, int col, int row) {
  return P(col * ColumnWidth(clientWidth), row * kRowPitch);
}

Point BasePosition(int clientWidth, int col, int row) {
  const Point a = Anchor(clientWidth, col, row);
  return P(a.x - 72, a.y - 80);
}

Point OverlapPosition(int clientWidth, int col, int row) {
  const Point a = Anchor(clientWidth, col, row);
  return P(a.x - 59, a.y - 80);
}

Point StackPosition(int clientWidth, int col, int row, int i) {
  const Point a = Anchor(clientWidth, col, row);
  return P(a.x - 69 - i / 2, a.y - 77 - i / 2);
}

Point RunPosition(int clientWidth, int col, int row, int i) {
  const Point a = Anchor(clientWidth, col, row);
  return P(a.x - 59 + i / 2, a.y - 80 + i / 2);
}

Point ReservePosition(int clientWidth, int i) {
  return P(I16(clientWidth) - 65, (i - 1) * kReserveStep + 2);
}

Rect EmptyPlaceRect(int clientWidth, int col, int row) {
  const Point a = Anchor(clientWidth, col, row);
  return Rect{I16(a.x - 72), I16(a.y - 80), I16(a.x - 2), a.y};
}

Rect ReserveClearRect(int clientWidth) {
  const int w = I16(clientWidth);
  return Rect{I16(w - 65), 2, I16(w - 9), 338};
}

Rect DragRect(int cx, int cy) {
  return Rect{I16(cx - 26), I16(cy - 40), I16(cx + 26), I16(cy + 40)};
}

int RowTop(int row) { return row * kRowPitch - 80; }

int RowBottom() { return RunPosition(0, 4, 4, kKing).y + kCardHeight; }

Place HitTest(int x, int y, int clientWidth, int reserveCount) {
  const int w = ColumnWidth(clientWidth);
  Place hit;
  // A column has no right bound: the gap after a column belongs to it.
  for (int i = 1; i <= 4; ++i) {
    if (x > 0 && x >= I16(i * w - 72)) hit.Col = I16(i);
  }
  if (x > I16(clientWidth) - 65) {
    hit.Col = 5;
    // No lower bound: below the last card still hits the last card.
    for (int i = 1; i <= reserveCount; ++i) {
      if (y >= (i - 1) * kReserveStep + 2) hit.Row = I16(i);
    }
  } else if (y >= RowTop(1) && y < RowBottom()) {
    // Each row from its drawn top to the next row's: a click lands on the
    // card drawn under the pointer (a row's cards reach a few pixels into
    // the next row, whose cards lie over them there).
    for (int i = 1; i <= 4; ++i) {
      if (y >= RowTop(i)) hit.Row = I16(i);
    }
  }
  return hit;
}

}  // namespace corvale
