#pragma once

#include <cstdint>
#include <optional>

#include <QPointF>

#include "display/drawing.h"
#include "display/motion.h"
#include "game/game.h"
#include "platform/client_area.h"

namespace corvale {

// What the main window shows moving, drawn over the table by the client
// area and never into it: the motion of each step (a put-down, a turn, a
// completed run, a deal, an undo or a redo), and the held card carried
// under the pointer. The game never waits for a picture: every event first
// finishes what is still moving (its last frame is the still table), and
// the step, the score and what screen readers hear happen at once.
class TableMotion {
 public:
  TableMotion(ClientArea& client, const TableDrawing& drawing) : client_(client), drawing_(drawing) {}

  // View > Animate Moves, and View > Show Held Card (the card itself under
  // the pointer in place of the classic rectangle, and the place that would
  // take it lit).
  void SetAnimate(bool on);
  void SetShowHeld(bool on);
  bool ShowsHeld() const { return showHeld_; }

  // Before an event: what moves arrives at once; what the game was is kept
  // to see what the event did.
  void Before(const Game& game);
  // After it: the motion of what it did. A hand let go away from its place
  // (carried, or dragged) slides from there.
  void After(const Game& game);

  // The hand just picked up was grabbed at `pointer` (table pixels): it is
  // carried by that point of it from now on, not centred on the pointer.
  void Grab(const Game& game, QPointF pointer);
  // The held hand is carried to the pointer's position (the hand's LastX,
  // LastY): true when the card is shown there (Show Held Card); false when
  // the window shows the classic rectangle instead.
  bool Carry(const Game& game);
  // Nothing is carried any more (a click, a drop, a deal).
  void Put();
  bool Carrying() const { return carried_.has_value(); }
  // Where a drag shown by the classic rectangle was let go (the
  // rectangle's top-left), during the event that ends it: the card's
  // put-down slides from there.
  void DraggedTo(QPointF topLeft);

 private:
  void Start(Motion motion, const TableState& now);
  // What the game is now, to see what the next event does.
  void Note(const Game& game);

  ClientArea& client_;
  const TableDrawing& drawing_;
  bool animate_ = false;
  bool showHeld_ = false;
  std::optional<QPointF> carried_;  // the carried card's top-left
  // Where the pointer holds the carried card, from its top-left: where it
  // was grabbed (the middle of a card until a grab says otherwise).
  QPointF grip_{26, 40};
  // The game before the event.
  std::uint64_t id_ = 0;
  bool dealt_ = false;
  std::size_t undone_ = 0, redoable_ = 0;
  TableState table_;
  THand hand_;
  std::optional<QPointF> letGo_;
  // The motion on show and the table it is drawn over.
  Motion motion_;
  TableState under_;
};

}  // namespace corvale
