#pragma once

#include <optional>
#include <vector>

#include <QPointF>

#include "display/place_drawings.h"
#include "game/game.h"
#include "game/moves.h"

class QPainter;

namespace corvale {

class TableDrawing;

// How long the moves of the table take to be seen.
inline constexpr int kSlideMs = 200;  // a hand put down, sent back or taken back
inline constexpr int kFlipMs = 180;   // a card turned up (or back down)
inline constexpr int kDealMs = 400;   // a deal laid out: each card on its way for 240 of them

// A card, or a hand's cards, on its way across the table: drawn over it,
// never into it.
struct Flight {
  std::vector<Drawing> look;       // what it shows (at the end), its top-left at (0, 0)
  std::vector<Drawing> firstLook;  // for a flip, what it shows until half way; empty: none
  QPointF from, to;                // its top-left, in table pixels
  double start = 0, end = 1;       // the part of the motion it moves in
  bool waits = false;              // seen at `from` before it starts (a deal's pack); else unseen till then
  Place departs;                   // the place it leaves (Col 0: it comes from off the table)
  Place lands;                     // the place it lands on (Col 0: it leaves the table)
};

// A place that shows other drawings than the table's until `until`: its
// picture before the step (a target, until its cards arrive), or the table
// as it is now without the cards still on their way to it.
struct HeldPlace {
  Place place;
  Rect area;                   // all the place covers, before and after
  std::vector<Drawing> shows;
  double until = 1;
};

// What one event shows happening, frame by frame from 0 to 1.
struct Motion {
  std::vector<Flight> flights;  // in drawing order
  std::vector<HeldPlace> held;
  int durationMs = 0;
  bool Empty() const { return flights.empty(); }
};

// The hand from `base` to `top` as it is carried: its lowest card, and for
// a run the top card drawn once for every card, thickening down and to
// the right, as a build pile shows it; its top-left at (0, 0).
std::vector<Drawing> HandLook(TCard base, TCard top);
// Where the hand a click on `from` picks up is drawn: its lowest card's top-left.
Point HandOrigin(const TableState& table, Place from, int width);
// The drawings of the held hand's place without the hand: what shows under
// a card that is carried (a reserve card's strip bare, the cards after it
// where they are, since clicks still hit them there).
Drawings Lifted(const TableState& table, const THand& hand, int width);

// A step made or redone (`backward` false), or undone: a hand put down
// slides from where it was let go (`letGo`, its top-left; else from its
// place) to its target, the reserve closes up behind a card that left it,
// a completed run slides off the table, a card turned flips, the key f
// flips every card it turns, and Restart lays the deal out. Undone, each
// goes the other way (a restart undone is not shown moving).
Motion StepMotion(const Step& step, bool backward, int width, std::optional<QPointF> letGo = std::nullopt);
// A new deal laid out: every card from a pack off the table's left edge to
// its place, one after the other.
Motion DealMotion(const TableState& dealt, int width);
// A hand let go at `letGo` (its top-left) that no place took: it slides back.
Motion ReturnMotion(const TableState& table, const THand& hand, QPointF letGo, int width);

// Where a flight is drawn at progress `t`, and how: none while unseen.
struct FlightFrame {
  QPointF at;          // its top-left, in whole table pixels
  double width = 1;    // the share of its width seen (a flip turning edge-on)
  bool firstLook = false;
};
std::optional<FlightFrame> FrameOf(const Motion& motion, const Flight& flight, double t);
// Until when a place lands are held (0 when it is not).
double HeldUntil(const Motion& motion, Place place);

// Frame `t` of `motion` over the table `now`, the picture the rules drew:
// the held places as they show (the whole table is drawn again inside their
// areas, so that what overlaps them stays right), then the flights.
void PaintMotion(QPainter& painter, const TableDrawing& drawing, const TableState& now, const Motion& motion, double t,
                 int width);
// The held card: the hand's place without it, and the hand at `at` (its top-left).
void PaintHeld(QPainter& painter, const TableDrawing& drawing, const TableState& now, const THand& hand, QPointF at,
               int width);

}  // namespace corvale
