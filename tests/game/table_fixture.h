#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/deal.h"
#include "game/game.h"
#include "game/moves.h"

namespace corvale {

// "S1", "HQ", "D10", "CK": suit letter, then the rank as a number or A J Q K.
inline TCard C(const char* text) {
  const char* suits = "SHCD";
  const auto suit = static_cast<std::int8_t>(std::strchr(suits, text[0]) - suits + 1);
  const std::string rank = text + 1;
  std::int8_t r = 0;
  if (rank == "A") r = 1;
  else if (rank == "J") r = 11;
  else if (rank == "Q") r = 12;
  else if (rank == "K") r = 13;
  else r = static_cast<std::int8_t>(std::stoi(rank));
  return TCard{suit, r};
}

// A table as after a deal, but with nothing on it: every place empty and
// framed, the stacks used up, no reserve. Tests put on it what they need.
inline TableState BareTable() {
  TableState t;
  NewArena(t.Arena);
  for (int col = 2; col <= 3; ++col)
    for (int row = 2; row <= 4; ++row) t.At(col, row).TopIndex = 7;
  return t;
}

inline void SetRun(TableState& t, int col, int row, const char* base, const char* top) {
  TPile& p = t.At(col, row);
  p.Empty = false;
  p.Base = C(base);
  p.Top = C(top);
}

// Cards listed top first; the last one lies at the bottom (index 6).
inline void SetStack(TableState& t, int col, int row, std::vector<const char*> cards, bool faceUp) {
  TPile& p = t.At(col, row);
  p.TopIndex = static_cast<std::int8_t>(7 - cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) p.Cards[p.TopIndex + static_cast<int>(i)] = C(cards[i]);
  p.Empty = cards.empty();
  p.FaceUp = faceUp;
}

inline void SetReserve(TableState& t, std::vector<const char*> cards) {
  t.ReserveCount = static_cast<std::int16_t>(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) t.Deck[static_cast<int>(i) + 1] = C(cards[i]);
}

// Records what the rules reported of the clicks and keys given through it:
// the places that changed (what a window redraws), and each won game's end
// with the score it reports; with `table` set, the next deal follows a
// win, as a session deals it.
struct RecordingWindow {
  void Note(const TableState& before, const TableState& after, const Outcome& out) {
    for (const Place p : ChangedPlaces(before, after)) updates.emplace_back(p.Col, p.Row);
    if (!out.won) return;
    ends.push_back(true);
    scoreAtEnd = out.score;
    if (table) *table = BareTable();  // the next deal: a fresh table, score 0
    if (table) table->At(1, 2).Empty = false;
  }
  std::vector<std::pair<int, int>> updates;
  std::vector<bool> ends;
  std::int32_t scoreAtEnd = 0;
  TableState* table = nullptr;
};

inline Outcome Click(TableState& table, THand& hand, int col, int row, RecordingWindow& window) {
  const TableState before = table;
  const Outcome out = Click(table, hand, col, row);
  window.Note(before, table, out);
  return out;
}

inline Outcome PressKey(TableState& table, char32_t key, RecordingWindow& window) {
  const TableState before = table;
  const Outcome out = PressKey(table, key);
  window.Note(before, table, out);
  return out;
}

}  // namespace corvale
