#pragma once

#include <cstdint>

#include "game/table.h"
#include "platform/rect.h"

namespace corvale {

// Where everything lies in the main window's client area. Every position is
// computed afresh from the client width; nothing depends on the height.
// All values and arithmetic are 16-bit signed, divisions truncate toward 0.

constexpr int kCardWidth = 55;
constexpr int kCardHeight = 80;
constexpr int kRowPitch = 85;
constexpr int kReserveStep = 18;

std::int16_t ColumnWidth(int clientWidth);

// The anchor (Col * w, Row * 85) of a grid place; card positions hang off it.
Point Anchor(int clientWidth, int col, int row);
// Base card of a run, last card of a stack.
Point BasePosition(int clientWidth, int col, int row);
// The face of a stack's turned card beside its backs, 13 pixels right.
Point OverlapPosition(int clientWidth, int col, int row);
// The back of stack card i (1..6); every two cards up one pixel right and down.
Point StackPosition(int clientWidth, int col, int row, int i);
// The i-th drawing (1, 2, ...) of a run's Top card, thickening down-right.
Point RunPosition(int clientWidth, int col, int row, int i);
// Reserve card i (1..ReserveCount), each 18 pixels below the one before.
Point ReservePosition(int clientWidth, int i);

// 70 x 80: the base card's area and a 15-pixel strip to its right.
Rect EmptyPlaceRect(int clientWidth, int col, int row);
// 56 x 336 at the reserve column's left edge, rows 2 to 337.
Rect ReserveClearRect(int clientWidth);
// 52 x 80 centred on (cx, cy).
Rect DragRect(int cx, int cy);

// The top of the cards of grid row 1 to 4 (5, 90, 175, 260).
int RowTop(int row);
// Below the lowest pixel anything of row 4 is ever drawn on (a run of
// thirteen drawings): 346.
int RowBottom();

// The place a click point hits, for the given client width and reserve
// size: the columns from the base card's left edge on, with no right
// bound; the rows where their cards are drawn, each from its top to the
// next row's, row 4 down to RowBottom.
Place HitTest(int x, int y, int clientWidth, int reserveCount);

}  // namespace corvale
