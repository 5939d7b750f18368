/*
 * Turns the state of play into English sentences for a screen reader, from small parts up to whole
 * utterances. Cards are named from rank and suit, and a place is described by its content and its
 * position, which are then joined into one name. The event, hint, undo and summary texts are built
 * from those same pieces, so a card or place is worded alike throughout. Nothing is stored between
 * calls: the words depend only on the arguments, so the table passed must be the one the sentence
 * is about, often the table before the event.
 */
#include "display/names.h"

namespace corvale {
namespace {

// Slot 0 only fills the array so that a rank is its own index: 11 gives "Jack". The zero card
// fails both range checks here and in SuitName, and is spoken as "no card of no suit".
const char* RankName(int rank) {
  static const char* const kNames[] = {"",  "Ace", "2", "3",  "4",    "5",     "6",
                                       "7", "8",   "9", "10", "Jack", "Queen", "King"};
  return rank >= 1 && rank <= 13 ? kNames[rank] : "no card";
}

const char* SuitName(int suit) {
  static const char* const kNames[] = {"", "spades", "hearts", "clubs", "diamonds"};
  return suit >= 1 && suit <= 4 ? kNames[suit] : "no suit";
}

// The total in "reserve card 3 of 12" comes from the table passed. With the table before a move,
// the card that left is still counted.
std::string Where(const TableState& table, int col, int row) {
  switch (KindOf(col, row)) {
    case PlaceKind::CourtCell: return col == 1 ? "court cell, left" : "court cell, right";
    case PlaceKind::BuildPile: return "build pile, column " + std::to_string(col) + ", row " + std::to_string(row);
    case PlaceKind::StackPile: return "stack, column " + std::to_string(col) + ", row " + std::to_string(row);
    case PlaceKind::Reserve:
      return "reserve card " + std::to_string(row) + " of " + std::to_string(table.ReserveCount);
    case PlaceKind::NoPlace: break;
  }
  return "no place";
}

std::string What(const TableState& table, int col, int row, bool dealt) {
  // The reserve is handled before `dealt` is looked at, so its positions are never "not dealt".
  // The row is checked before it indexes Deck.
  if (col == kReserveColumn) return row >= 1 && row <= table.ReserveCount ? CardName(table.Deck[row]) : "empty";
  if (!dealt) return "not dealt";
  const TPile& pile = table.At(col, row);
  // The TopIndex range check must come before Cards is indexed below.
  if (pile.Empty || (pile.IsStack && (pile.TopIndex < 1 || pile.TopIndex > 6))) return "empty";
  if (pile.IsStack) {
    // A stack's cards run from TopIndex to slot 6: TopIndex 1 means 6 cards, TopIndex 6 means 1.
    const int cards = 7 - pile.TopIndex;
    // Only the count is told, so a face-down card's identity is not given away.
    if (!pile.FaceUp) return "face down, " + std::to_string(cards) + (cards == 1 ? " card" : " cards");
    const std::string top = CardName(pile.Cards[pile.TopIndex]) + " face up";
    return cards == 1 ? top : top + ", " + std::to_string(cards - 1) + " more below";
  }
  return HandName(pile.Base, pile.Top);
}

}  // namespace

std::string CardName(TCard card) { return std::string(RankName(card.Rank)) + " of " + SuitName(card.Suit); }

std::string HandName(TCard base, TCard top) {
  // Equal ranks mean a single card. Otherwise the suit is read from the base alone, so both ends
  // must share it: Ace and 4 of clubs give "Ace to 4 of clubs".
  if (base.Rank == top.Rank) return CardName(base);
  return std::string(RankName(base.Rank)) + " to " + RankName(top.Rank) + " of " + SuitName(base.Suit);
}

namespace {

// A place as the subject of a sentence: "The stack at column 3, row 2",
// "The left court cell".
std::string ThePlace(int col, int row) {
  const std::string at = " at column " + std::to_string(col) + ", row " + std::to_string(row);
  switch (KindOf(col, row)) {
    case PlaceKind::CourtCell: return col == 1 ? "The left court cell" : "The right court cell";
    case PlaceKind::BuildPile: return "The build pile" + at;
    case PlaceKind::StackPile: return "The stack" + at;
    case PlaceKind::Reserve: return "The reserve";
    case PlaceKind::NoPlace: break;
  }
  return "That place";
}

// The hand a click on the place would pick up.
std::string HandAt(const TableState& table, int col, int row) {
  // Unlike What, this checks neither the row nor TopIndex: the place must hold a card.
  if (col == kReserveColumn) return CardName(table.Deck[row]);
  const TPile& pile = table.At(col, row);
  if (pile.IsStack) return CardName(pile.Cards[pile.TopIndex]);
  return HandName(pile.Base, pile.Top);
}

// The leading space lets this follow a finished sentence; a charge of 0 adds nothing.
std::string Charged(const Outcome& what) {
  return what.charge ? " Charged " + std::to_string(what.charge) + "." : std::string();
}

}  // namespace

std::string HintName(const TableState& table, int fromCol, int fromRow, int toCol, int toRow) {
  if (toCol == 0) {
    std::string place = ThePlace(fromCol, fromRow);
    // Each text ThePlace returns begins with a capital T, so replacing one character is enough to
    // use it in mid-sentence.
    place[0] = 't';
    return "Hint: turn up " + place + ".";
  }
  return "Hint: move the " + HandAt(table, fromCol, fromRow) + ", " + Where(table, fromCol, fromRow) + ", to " +
         Where(table, toCol, toRow) + ".";
}

std::string OutcomeWords(const Outcome& what, const TableState& before, bool dealt) {
  using Kind = Outcome::Kind;
  // Before a deal there is no card to name for these two kinds; the other kinds keep their usual
  // words.
  if (!dealt && (what.kind == Kind::Turned || what.kind == Kind::PickedUp)) return "Nothing is dealt yet: Ctrl+D deals.";
  // Built for every kind, though only some cases use it. With zero cards it is harmless text,
  // since the name lookups check their ranges.
  const std::string hand = HandName(what.base, what.top);
  switch (what.kind) {
    case Kind::None: return {};
    case Kind::Turned: return CardName(what.base) + " turned up.";
    case Kind::PickedUp: return "Picked up " + hand + ", " + Where(before, what.from.Col, what.from.Row) + ".";
    case Kind::Moved:
      // A completed run is named by suit alone, in place of the hand and its target.
      if (what.completed) return "Ace to King of " + std::string(SuitName(what.base.Suit)) + " completed." + Charged(what);
      return hand + " on " + Where(before, what.to.Col, what.to.Row) + "." + Charged(what);
    case Kind::Refused:
      return ThePlace(what.to.Col, what.to.Row) + " does not take the " + hand + ". Dropped." + Charged(what);
    case Kind::Dropped: return "Dropped." + Charged(what);
    // The outcome's own cards are not used here: the list is worked out again from the table
    // before the key.
    case Kind::AllTurned: return TurnedUpWords(before);
    case Kind::Restarted: return "Restarted.";
    case Kind::Nowhere: return "Nowhere to send the " + hand + ".";
  }
  return {};
}

bool OutcomeTellsScore(const Outcome& what) {
  using Kind = Outcome::Kind;
  switch (what.kind) {
    case Kind::Turned:
    case Kind::Moved:
    case Kind::AllTurned:
    case Kind::Restarted: return true;
    case Kind::Refused:
    // Both kinds can be free, and then the score is unchanged and not worth repeating.
    case Kind::Dropped: return what.charge != 0;
    case Kind::None:
    case Kind::PickedUp:
    case Kind::Nowhere: return false;
  }
  return false;
}

std::string ScoreWords(std::int32_t score) { return " Score " + std::to_string(score) + "."; }

std::string TurnedUpWords(const TableState& before) {
  std::string list;
  // Rows are the outer loop, which gives reading order. Entries are parted by semicolons because
  // each one contains commas.
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col) {
      if (!TurnsUp(before, col, row)) continue;
      const TPile& pile = before.At(col, row);
      if (pile.TopIndex < 1 || pile.TopIndex > 6) continue;
      list += (list.empty() ? "" : "; ") + CardName(pile.Cards[pile.TopIndex]) + ", " + Where(before, col, row);
    }
  return list.empty() ? "Nothing turned up." : "Turned up: " + list + ".";
}

// Returns a fragment in lower case, not a full sentence. Places are worded from `step.before`, the
// table the undo returns to, so a reserve total includes the card that went back.
std::string UndoneWords(const Step& step) {
  const Outcome& what = step.what;
  switch (what.kind) {
    case Outcome::Kind::Moved:
      return "the " + HandName(what.base, what.top) + " back to " + Where(step.before, what.from.Col, what.from.Row) + ".";
    case Outcome::Kind::Turned:
      return "the " + CardName(what.base) + " face down again, " + Where(step.before, what.from.Col, what.from.Row) + ".";
    case Outcome::Kind::AllTurned: return "the cards f turned up face down again.";
    case Outcome::Kind::Restarted: return "the restart.";
    default: break;
  }
  // For the remaining kinds, the outcome's charge is used when nonzero, else the drop in score:
  // 120 before and 110 after gives 10. A score that rose counts as 0.
  const std::int32_t charge = step.before.Score - step.after.Score;
  return "the charge of " + std::to_string(what.charge ? what.charge : std::max(charge, 0)) + " points.";
}

std::string ReserveWords(const TableState& table) {
  if (table.ReserveCount <= 0) return "The reserve is empty.";
  std::string words = "Reserve, " + std::to_string(table.ReserveCount) + (table.ReserveCount == 1 ? " card: " : " cards: ");
  for (int i = 1; i <= table.ReserveCount; ++i) words += (i > 1 ? ", " : "") + CardName(table.Deck[i]);
  return words + ".";
}

std::string TableWords(const TableState& table, const THand& hand, bool dealt) {
  if (!dealt) return "Nothing is dealt yet: Ctrl+D deals.";
  std::string words;
  // No places are skipped before the separator is added, so they leave no empty entry.
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col)
      if (KindOf(col, row) != PlaceKind::NoPlace) words += (words.empty() ? "" : "; ") + PlaceName(table, hand, col, row, dealt);
  return "Table: " + words + ".";
}

std::string FactsWords(const TableState& table, const THand& hand, const GameFacts& facts) {
  if (!facts.dealt) return "Nothing is dealt yet: Ctrl+D deals.";
  std::string words = "Score " + std::to_string(facts.score);
  // Tests whether a best score is present, not its value: a best of 0 is still spoken.
  if (facts.best) words += ", best " + std::to_string(*facts.best);
  words += ".";
  if (!facts.verdict.empty()) words += " " + facts.verdict;
  if (hand.Dragging) {
    words += " Holding the " + HandName(hand.HandBase, hand.HandTop) + " from " + Where(table, hand.SrcCol, hand.SrcRow) + ".";
  } else {
    words += " No card is held.";
  }
  // A deal numbered 0 is likewise spoken as a number; only an absent one gets the other sentence.
  words += facts.deal ? " Deal " + std::to_string(*facts.deal) + "." : std::string(" A deal with no number.");
  return words;
}

std::string PlaceName(const TableState& table, const THand& hand, int col, int row, bool dealt) {
  // Picking up or releasing a hand changes this name, so SpokenTable::Update reports the source
  // place as renamed.
  std::string name = What(table, col, row, dealt) + ", " + Where(table, col, row);
  if (hand.Dragging && hand.SrcCol == col && hand.SrcRow == row) name += ", picked up";
  return name;
}

}  // namespace corvale
