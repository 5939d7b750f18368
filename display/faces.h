#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include "game/card.h"

class QPainter;

namespace corvale {

// How card faces are drawn: the game's own classic pictures, or large
// faces drawn at any size; and whether clubs and diamonds take colours of
// their own (green and blue) so that the four suits are four colours.
struct FaceStyle {
  bool large = false;
  bool fourColour = false;
  friend bool operator==(const FaceStyle&, const FaceStyle&) = default;
};

// The ink of a suit: black spades and clubs, red hearts and diamonds; with
// four colours, green clubs and blue diamonds.
QColor SuitColour(int suit, bool fourColour);

// A suit's symbol filling `box` (its height; it is centred across): a
// spade (a point up, a stem), a heart (two lobes, a point down), a club
// (three leaves, a stem), a diamond (four points). Told apart by shape.
QPainterPath SuitShape(int suit, const QRectF& box);

// A large face in `card` (a card's rectangle, 55 x 80 in table pixels at
// any scale the painter holds): white with a thin dark frame and rounded
// corners, a large index in the top-left corner (the rank, and beside it
// the suit's symbol, all inside the top 18 of its 80 rows, so that a
// reserve card's visible strip shows it whole), and a large symbol of the
// suit in the middle. The zero card (before the first deal) is a blank face.
void PaintLargeFace(QPainter& painter, const QRectF& card, TCard c, bool fourColour);

// Where the index lies on a large face of 55 x 80: the box the rank and
// the suit are drawn in (for tests, and for nothing else).
inline constexpr QRectF kLargeIndexBox{2, 1, 36, 17};

}  // namespace corvale
