#pragma once

#include <cstdint>
#include <optional>

#include "game/table.h"

namespace corvale {

// The hand: a copy of one card or one run picked up with a click. Picking
// up takes nothing from the place; it keeps its cards until a put-down
// succeeds.
struct THand {
  bool Dragging = false;
  TCard HandBase;           // the lowest card of the hand
  TCard HandTop;            // the highest; equal to HandBase for one card
  std::int16_t SrcCol = 0;  // 1-4, or 5 for the reserve
  std::int16_t SrcRow = 0;  // 1-4, or the position in the reserve
  // The drag rectangle's centre: the pointer's last position while the
  // hand is held. The window shows the rectangle from the first pointer
  // movement after a pick-up until the next click or deal.
  std::int16_t LastX = 0;
  std::int16_t LastY = 0;
};

// What one click or key did, in the game's own terms: what a screen reader
// is told of it, and what the undo history keeps of a step.
struct Outcome {
  enum class Kind : std::uint8_t {
    None,       // nothing changed: a click on nothing, on an empty place (`from`), a key other than f
    Turned,     // the face-down top card of the stack at `from` turned up: `base`
    PickedUp,   // the hand `base` to `top` picked up at `from`
    Moved,      // the hand put down from `from` on `to`
    Refused,    // `to` did not take the hand, which is dropped
    Dropped,    // the hand dropped with no put-down (on nothing, the reserve, its own place)
    AllTurned,  // the key f: every top card turned up
    Restarted,  // the deal dealt again (a command of the window, not a rule)
    Nowhere,    // the hand `base` to `top` at `from` was to be sent home, and nothing takes it
  };
  Kind kind = Kind::None;
  TCard base, top;            // the hand, or the card turned
  Place from, to;
  bool completed = false;     // the put-down completed a run from Ace to King, which left
  std::int32_t charge = 0;    // what a court cell took for the put-down (10, or 0)
  bool won = false;           // the click cleared the table: the game is won
  // For a won game, the score the click left before the floor at 0: what
  // its end reports.
  std::int32_t score = 0;

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Adds to the running score, saturating at the ends of the 32-bit range
// (a score that has climbed to the top stays there; it never wraps).
void AddScore(std::int32_t& score, std::int32_t points);

// A click on a place (Col 0 or Row 0: nothing was hit): pick up, turn,
// or put down; then the win test and the floor of the score at 0. Returns
// what the click did, the win with it: the rules report and show nothing,
// and what a won game's end does is for their caller, once they returned.
Outcome Click(TableState& table, THand& hand, int col, int row);

// True when a click on the grid place, with no hand held, turns its top
// card up instead of picking it up: a stack in column 2 or 3 whose top card
// lies face down (also before the first deal, when nothing is a stack yet).
bool TurnsUp(const TableState& table, int col, int row);

// True when a click on the place would pick a hand up: no hand is held,
// and the place is a reserve card or a grid place holding cards whose top
// card is not a face-down stack card (that one a click turns instead).
bool PicksUp(const TableState& table, const THand& hand, int col, int row);

// The pick-up rules for a click while idle.
void PickUp(TableState& table, THand& hand, int col, int row);
// The put-down rules, in three parts that a hint or a highlight can reuse:
// whether a place of `kind` holding `pile` may take the hand (no change);
bool Accepts(PlaceKind kind, const TPile& pile, const THand& hand);
// the placing of a hand the place accepted (a build pile's run that now
// reaches from Ace to King leaves the table for 30 points);
void PlaceHand(PlaceKind kind, TPile& pile, const THand& hand, std::int32_t& score);
// and what a put-down there costs whether or not the place takes the hand:
// 10 for a Jack, Queen or King put down on a court cell.
std::int32_t PutDownCharge(PlaceKind kind, const THand& hand);

// Whether a put-down of the hand on (col, row) takes it: a grid place, not
// the hand's own, that accepts it. The one rule of the put-down, of the
// place lit under a held hand and of sending a card home.
bool WouldTake(const TableState& table, const THand& hand, int col, int row);
// A put-down on the target place: true when it took the hand.
bool PutDown(TableState& table, const THand& hand, int col, int row);

// Where the card or run a click on `from` would pick up goes when it is
// sent home: the first place that would take it of, in turn, the build
// piles that continue its suit, the emptied stacks, then the court cells,
// each kind in reading order (row by row, left to right); none when
// nothing takes it or a click there would pick nothing up.
std::optional<Place> SendHomeTarget(const TableState& table, Place from);
// What happens to the place the hand came from once the hand has moved.
void UpdateSource(TableState& table, const THand& hand, int targetCol);

// True when the twelve places of rows 2 to 4 are all empty.
bool IsWon(const TableState& table);

// The key "f": every grid place turns face up, 5 points each. Returns
// AllTurned for f, None for any other key.
Outcome PressKey(TableState& table, char32_t key);

// Pointer movement: while a hand is held, the drag rectangle moves to
// (x, y). True when the rectangle is to be shown there.
bool TrackPointer(THand& hand, int x, int y);

// Drops a held hand (a new deal does this: a hand from the old game would
// duplicate or lose cards on the new table).
void DropHand(THand& hand);

}  // namespace corvale
