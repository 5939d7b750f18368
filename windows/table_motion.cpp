/*
 * Picks an animation for each game event by comparing the game with a snapshot taken beforehand.
 * Before stores that snapshot and the point where a carried hand was let go; After compares
 * history sizes against it, starts the matching motion and stores a fresh snapshot. Grab and Carry
 * separately keep the held card under the pointer, and the position Carry last set becomes the
 * start of the slide.
 */
#include "windows/table_motion.h"

#include <utility>

namespace corvale {

void TableMotion::SetAnimate(bool on) {
  animate_ = on;
  if (!on) client_.FinishAnimation();
}

void TableMotion::SetShowHeld(bool on) {
  showHeld_ = on;
  if (!on) Put();
}

void TableMotion::Before(const Game& game) {
  client_.FinishAnimation();
  // Must precede the letGo_ line, which reads the hand_ stored here.
  Note(game);
  // A hand held where it was carried is let go there.
  letGo_ = hand_.Dragging ? carried_ : std::nullopt;
}

void TableMotion::Note(const Game& game) {
  id_ = game.Id();
  dealt_ = game.Dealt();
  undone_ = game.UndoHistory().size();
  redoable_ = game.RedoHistory().size();
  table_ = game.Table();
  hand_ = game.Hand();
}

void TableMotion::After(const Game& game) {
  // Clearing carried_ loses nothing, as Before already copied it to letGo_.
  if (!game.Hand().Dragging) Put();
  const std::optional<QPointF> letGo = std::exchange(letGo_, std::nullopt);
  if (!animate_ || !game.Dealt()) {
    Note(game);
    return;
  }
  const int width = client_.ClientWidth();
  const std::vector<Step>& undo = game.UndoHistory();
  const std::vector<std::vector<Step>>& redo = game.RedoHistory();
  Motion motion;
  if (game.Id() != id_ || !dealt_) {
    motion = DealMotion(game.Table(), width);
  } else if (undo.size() == undone_ + 1) {
    const Step& step = undo.back();
    const bool ownHand = hand_.Dragging && step.what.from == Place{hand_.SrcCol, hand_.SrcRow};
    if (letGo && ownHand && step.what.kind == Outcome::Kind::Moved) {
      motion = StepMotion(step, false, width, letGo);
    } else if (letGo && ownHand && step.what.kind != Outcome::Kind::Moved) {
      motion = ReturnMotion(step.before, hand_, *letGo, width);  // refused, and charged for it
    } else {
      motion = StepMotion(step, false, width);
    }
  } else if (undo.size() + 1 == undone_ && redo.size() == redoable_ + 1 && redo.back().size() == 1) {
    motion = StepMotion(redo.back().front(), true, width);
  } else if (undo.size() == undone_ && letGo && !game.Hand().Dragging) {
    motion = ReturnMotion(table_, hand_, *letGo, width);  // dropped or refused: back to its place
  }
  Start(std::move(motion), game.Table());
  // Seen: an After with no Before (a search's answer) shows nothing again.
  Note(game);
}

void TableMotion::Start(Motion motion, const TableState& now) {
  if (motion.Empty()) return;
  motion_ = std::move(motion);
  under_ = now;
  const int width = client_.ClientWidth();
  client_.StartAnimation(motion_.durationMs, [this, width](QPainter& painter, double t) {
    // A window resized meanwhile shows the still table.
    if (client_.ClientWidth() == width) PaintMotion(painter, drawing_, under_, motion_, t, width);
  });
}

void TableMotion::Grab(const Game& game, QPointF pointer) {
  const THand& hand = game.Hand();
  grip_ = QPointF(26, 40);
  if (!hand.Dragging) return;
  const Point origin = HandOrigin(game.Table(), Place{hand.SrcCol, hand.SrcRow}, client_.ClientWidth());
  // With the origin at (100, 50), a grab at (110, 70) gives a grip of (10, 20); Carry subtracts
  // it, so a pointer at (210, 170) puts the card at (200, 150).
  grip_ = pointer - QPointF(origin.x, origin.y);
}

bool TableMotion::Carry(const Game& game) {
  const THand& hand = game.Hand();
  if (!showHeld_ || !hand.Dragging) return false;
  carried_ = QPointF(hand.LastX, hand.LastY) - grip_;
  // Hand, table and position are captured by value, so later repaints don't depend on the game's
  // current state.
  client_.SetFloating([this, hand, table = game.Table(), at = *carried_](QPainter& painter) {
    PaintHeld(painter, drawing_, table, hand, at, client_.ClientWidth());
  });
  return true;
}

void TableMotion::Put() {
  carried_.reset();
  client_.SetFloating({});
}

void TableMotion::DraggedTo(QPointF topLeft) {
  // hand_ is the snapshot's hand, so this works only between Before, which overwrites letGo_, and
  // After, which consumes it.
  if (hand_.Dragging) letGo_ = topLeft;
}

}  // namespace corvale
