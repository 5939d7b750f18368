#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/moves.h"

namespace corvale {

// Whether a table can be won, found by a plain search that knows nothing
// but the game: from every table it tries every click on every place (the
// fourteen grid places and each reserve card), and after a click that picks
// a hand up, every click that may follow it, through the game's own Click.
// Tables are told apart by what lies on them. Nothing of the solver is
// used, so it checks the solver's rules against the game's.
//
// Exponential: for small tables only. Nothing (no answer) when more than
// `limit` tables were seen.
class Oracle {
 public:
  explicit Oracle(std::size_t limit = 400000) : limit_(limit) {}

  std::optional<bool> Winnable(const TableState& start) {
    seen_.clear();
    std::vector<TableState> todo{start};
    seen_.insert(Key(start));
    while (!todo.empty()) {
      const TableState t = todo.back();
      todo.pop_back();
      if (IsWon(t)) return true;
      for (const Place& first : Places(t)) {
        TableState picked = t;
        THand hand;
        Click(picked, hand, first.col, first.row);
        if (!hand.Dragging) {
          Push(picked, todo);  // a turn (or nothing)
          continue;
        }
        for (const Place& second : Places(picked)) {
          TableState put = picked;
          THand held = hand;
          Click(put, held, second.col, second.row);
          Push(put, todo);
        }
      }
      if (seen_.size() > limit_) return std::nullopt;
    }
    return false;
  }

  std::size_t Seen() const { return seen_.size(); }

 private:
  struct Place {
    int col, row;
  };
  static std::vector<Place> Places(const TableState& t) {
    std::vector<Place> out;
    for (int col = 1; col <= 4; ++col)
      for (int row = 1; row <= 4; ++row)
        if (KindOf(col, row) != PlaceKind::NoPlace) out.push_back({col, row});
    for (int i = 1; i <= t.ReserveCount; ++i) out.push_back({kReserveColumn, i});
    return out;
  }

  // What lies on the table: the places' flags and cards (a stack's from its
  // top down), the reserve; not the score, nor stale cells.
  static std::string Key(const TableState& t) {
    std::string k;
    for (int col = 1; col <= 4; ++col) {
      for (int row = 1; row <= 4; ++row) {
        const TPile& p = t.At(col, row);
        k += static_cast<char>(p.Empty | p.FaceUp << 1);
        if (p.Empty) continue;
        if (p.IsStack) {
          for (int i = p.TopIndex; i >= 1 && i <= 6; ++i) k += {static_cast<char>(p.Cards[i].Suit), static_cast<char>(p.Cards[i].Rank)};
        } else {
          k += {static_cast<char>(p.Base.Suit), static_cast<char>(p.Base.Rank), static_cast<char>(p.Top.Rank)};
        }
        k += '|';
      }
    }
    for (int i = 1; i <= t.ReserveCount; ++i) k += {static_cast<char>(t.Deck[i].Suit), static_cast<char>(t.Deck[i].Rank)};
    return k;
  }

  void Push(const TableState& t, std::vector<TableState>& todo) {
    if (seen_.insert(Key(t)).second) todo.push_back(t);
  }

  std::size_t limit_;
  std::set<std::string> seen_;
};

}  // namespace corvale
