/*
 * Applies the game's rules to a table and a hand that the caller owns, keeping no state of its
 * own. Click is the main entry: with no hand held it goes to PickUp, otherwise to PutDown and, if
 * the hand was taken, to UpdateSource. The source place still holds its cards until that last
 * step, so a refused hand needs nothing restored. Scores may dip below 0 in between, and Click
 * lifts them back to 0 at its end.
 */
#include "game/moves.h"

#include <limits>

namespace corvale {
namespace {

constexpr bool IsMiddleColumn(int col) { return col == 2 || col == 3; }

constexpr bool IsJackOrHigher(TCard card) { return card.Rank > kTen; }

// The hand continues the run whose highest card is `top`.
constexpr bool Extends(TCard top, const THand& hand) {
  return top.Suit == hand.HandBase.Suit && hand.HandBase.Rank - 1 == top.Rank;
}

}  // namespace

void AddScore(std::int32_t& score, std::int32_t points) {
  // The sum is made in 64 bits because a 32-bit one could overflow before the clamp sees it.
  const std::int64_t sum = std::int64_t{score} + points;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  score = static_cast<std::int32_t>(sum < lo ? lo : sum > hi ? hi : sum);
}

bool TurnsUp(const TableState& table, int col, int row) {
  if (!IsMiddleColumn(col) || row < 2 || row > 4) return false;
  const TPile& pile = table.At(col, row);
  return !pile.Empty && !pile.FaceUp;
}

void PickUp(TableState& table, THand& hand, int col, int row) {
  if (col == kReserveColumn) {
    hand.HandBase = hand.HandTop = table.Deck[row];
    hand.SrcCol = kReserveColumn;
    hand.SrcRow = static_cast<std::int16_t>(row);
    hand.Dragging = true;
    return;
  }
  TPile& pile = table.At(col, row);
  if (pile.Empty) return;
  // Turning leaves Dragging false, which is how Click tells a turn from a pick-up.
  if (TurnsUp(table, col, row)) {
    pile.FaceUp = true;
    AddScore(table.Score, 5);
    return;
  }
  hand.SrcCol = static_cast<std::int16_t>(col);
  hand.SrcRow = static_cast<std::int16_t>(row);
  hand.Dragging = true;
  // A stack gives up just its top card, while the other grid places give up their whole run,
  // lowest to highest card.
  if (pile.IsStack) {
    hand.HandBase = hand.HandTop = pile.Cards[pile.TopIndex];
  } else {
    hand.HandBase = pile.Base;
    hand.HandTop = pile.Top;
  }
}

bool PicksUp(const TableState& table, const THand& hand, int col, int row) {
  if (hand.Dragging || col <= 0 || row <= 0) return false;
  const PlaceKind kind = KindOf(col, row);
  if (kind == PlaceKind::Reserve) return row <= table.ReserveCount;
  if (kind == PlaceKind::NoPlace) return false;
  return !table.At(col, row).Empty && !TurnsUp(table, col, row);
}

bool Accepts(PlaceKind kind, const TPile& pile, const THand& hand) {
  switch (kind) {
    case PlaceKind::CourtCell:
      // Jacks, Queens and Kings, in order within a suit.
      return IsJackOrHigher(hand.HandBase) && (pile.Empty || Extends(pile.Top, hand));
    case PlaceKind::BuildPile:
      // Anything when empty, else the next card of the run's suit.
      return pile.Empty || Extends(pile.Top, hand);
    case PlaceKind::StackPile:
      // An emptied stack: one Jack, Queen or King, never a run.
      return pile.Empty && hand.HandBase.Rank == hand.HandTop.Rank && IsJackOrHigher(hand.HandBase);
    case PlaceKind::NoPlace:
    case PlaceKind::Reserve:
      return false;
  }
  return false;
}

void PlaceHand(PlaceKind kind, TPile& pile, const THand& hand, std::int32_t& score) {
  if (kind == PlaceKind::StackPile) {
    // Slot 6 is the last one, so when this card leaves, UpdateSource steps TopIndex to 7 and the
    // stack counts as empty again.
    pile.TopIndex = 6;
    pile.Cards[6] = hand.HandBase;
    pile.FaceUp = true;
    pile.Empty = false;
    return;
  }
  // An emptied pile keeps its old Base and Top, so both are overwritten here.
  if (pile.Empty) {
    pile.Empty = false;
    pile.Base = hand.HandBase;
    pile.Top = hand.HandTop;
    return;
  }
  // Base stays as it was, so a pile from Ace to 9 that takes 10 to King now spans the suit and is
  // cleared below.
  pile.Top = hand.HandTop;
  if (kind == PlaceKind::BuildPile && pile.Base.Rank == kAce && hand.HandTop.Rank == kKing) {
    // Ace to King is complete: its cards leave the game.
    pile.Empty = true;
    AddScore(score, 30);
  }
}

std::int32_t PutDownCharge(PlaceKind kind, const THand& hand) {
  return kind == PlaceKind::CourtCell && IsJackOrHigher(hand.HandBase) ? -10 : 0;
}

bool WouldTake(const TableState& table, const THand& hand, int col, int row) {
  const PlaceKind kind = KindOf(col, row);
  if (kind == PlaceKind::NoPlace || kind == PlaceKind::Reserve) return false;
  if (col == hand.SrcCol && row == hand.SrcRow) return false;
  return Accepts(kind, table.At(col, row), hand);
}

bool PutDown(TableState& table, const THand& hand, int col, int row) {
  const PlaceKind kind = KindOf(col, row);
  if (kind == PlaceKind::NoPlace || kind == PlaceKind::Reserve) return false;
  const bool taken = WouldTake(table, hand, col, row);
  if (taken) PlaceHand(kind, table.At(col, row), hand, table.Score);
  // The charge falls on a refused hand too, even one put back on its own court cell.
  AddScore(table.Score, PutDownCharge(kind, hand));
  return taken;
}

std::optional<Place> SendHomeTarget(const TableState& table, Place from) {
  THand hand;
  if (!PicksUp(table, hand, from.Col, from.Row)) return std::nullopt;
  // PickUp needs a table it may change, so it fills the hand from a copy; the search below reads
  // the original.
  TableState copy = table;
  PickUp(copy, hand, from.Col, from.Row);
  // Each kind gets a full pass over the grid, so a build pile in row 4 is preferred to a court
  // cell in row 1.
  for (const PlaceKind kind : {PlaceKind::BuildPile, PlaceKind::StackPile, PlaceKind::CourtCell}) {
    for (int row = 1; row <= 4; ++row) {
      for (int col = 1; col <= 4; ++col) {
        if (KindOf(col, row) != kind || !WouldTake(table, hand, col, row)) continue;
        // An empty build pile takes anything: no home for a card.
        if (kind == PlaceKind::BuildPile && table.At(col, row).Empty) continue;
        return Place{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)};
      }
    }
  }
  return std::nullopt;
}

void UpdateSource(TableState& table, const THand& hand, int targetCol) {
  if (hand.SrcCol == kReserveColumn) {
    // Closes the gap: with 5 cards and SrcRow 3, cards 4 and 5 move to positions 3 and 4, and the
    // count becomes 4. Position 5 keeps a stale copy beyond the count.
    for (int i = hand.SrcRow; i < table.ReserveCount; ++i) table.Deck[i] = table.Deck[i + 1];
    --table.ReserveCount;
    return;
  }
  TPile& source = table.At(hand.SrcCol, hand.SrcRow);
  if (source.IsStack) {
    source.FaceUp = false;  // the next card lies face down
    // A card leaving a stack earns 5 points unless it goes to another stack.
    if (!IsMiddleColumn(targetCol)) AddScore(table.Score, 5);
    ++source.TopIndex;
    source.Empty = source.TopIndex == 7;
  } else {
    source.Empty = true;  // the whole run left
  }
}

bool IsWon(const TableState& table) {
  // Row 1 is not looked at, so cards left in the court cells do not prevent a win.
  for (int col = 1; col <= 4; ++col)
    for (int row = 2; row <= 4; ++row)
      if (!table.At(col, row).Empty) return false;
  return true;
}

Outcome Click(TableState& table, THand& hand, int col, int row) {
  Outcome out;
  const Place at{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)};
  const Place source{hand.SrcCol, hand.SrcRow};
  if (col <= 0 || row <= 0 || KindOf(col, row) == PlaceKind::NoPlace) {
    if (hand.Dragging) out = Outcome{Outcome::Kind::Dropped, hand.HandBase, hand.HandTop, source, at};
    hand.Dragging = false;
  } else if (!hand.Dragging) {
    // Must be read before PickUp, which turns the card up and would make this false.
    const bool faceDown = TurnsUp(table, col, row);
    PickUp(table, hand, col, row);
    if (hand.Dragging) {
      out = Outcome{Outcome::Kind::PickedUp, hand.HandBase, hand.HandTop, at, {}};
    } else if (faceDown) {
      const TPile& pile = table.At(col, row);
      // TopIndex can lie outside the card slots when no stack has been dealt; the zero card is
      // reported then.
      const TCard card = pile.TopIndex >= 1 && pile.TopIndex <= 6 ? pile.Cards[pile.TopIndex] : TCard{};
      out = Outcome{Outcome::Kind::Turned, card, card, at, {}};
    } else {
      out.from = at;  // a place with nothing to pick up
    }
  } else {
    // The second click ends the hold whether or not the hand is taken; the card fields stay filled
    // for the outcome.
    hand.Dragging = false;
    const PlaceKind kind = KindOf(col, row);
    const bool taken = PutDown(table, hand, col, row);
    out = Outcome{Outcome::Kind::Refused, hand.HandBase, hand.HandTop, source, at};
    out.charge = -PutDownCharge(kind, hand);
    if (taken) {
      out.kind = Outcome::Kind::Moved;
      // A build pile that has just taken a hand can be empty only because PlaceHand cleared a full
      // suit.
      out.completed = kind == PlaceKind::BuildPile && table.At(col, row).Empty;
      UpdateSource(table, hand, col);
    } else if (at == source || kind == PlaceKind::Reserve) {
      out.kind = Outcome::Kind::Dropped;
    }
  }
  // Tested before the floor so that the raw score is reported. If the last stack card, a King,
  // goes to a court cell at score 0, it costs 10 and earns 5: out.score is -5, while the table's
  // score becomes 0.
  if (IsWon(table)) {
    out.won = true;
    out.score = table.Score;
  }
  if (table.Score < 0) table.Score = 0;
  return out;
}

Outcome PressKey(TableState& table, char32_t key) {
  if (key != U'f') return {};
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      table.At(col, row).FaceUp = true;
      // Empty and already face-up places count too, so one press adds 80 points, short of the
      // upper limit.
      AddScore(table.Score, 5);
    }
  }
  Outcome out;
  out.kind = Outcome::Kind::AllTurned;
  return out;
}

bool TrackPointer(THand& hand, int x, int y) {
  if (!hand.Dragging) return false;
  hand.LastX = static_cast<std::int16_t>(x);
  hand.LastY = static_cast<std::int16_t>(y);
  return true;
}

void DropHand(THand& hand) {
  // Dragging alone says whether a hand is held; the old cards and source stay in the fields until
  // the next pick-up.
  hand.Dragging = false;
}

}  // namespace corvale
