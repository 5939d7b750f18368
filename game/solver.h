#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/table.h"

namespace corvale {

// What the solver may leave out. Each pruning keeps the answer exact (the
// arguments are in solver.cpp); each can be switched off, so that tests can
// check on small tables that every combination gives the same answers.
struct SolverOptions {
  // Remember every state searched, and search none twice. Off, only the
  // states on the current line are remembered (to cut cycles): exact, but
  // exponential, for small tables only.
  bool transpositions = true;
  // Build piles are interchangeable, so are the two court cells, and so are
  // the stacks that hold no card of their own deal: states that differ only
  // by such a swap are one state.
  bool canonicalKeys = true;
  // Moves that lead to a state equal to the one they leave are not tried:
  // a whole run to an empty build pile, a court cell's run to the other,
  // empty court cell, a stack's single card to an empty stack.
  bool skipUselessMoves = true;
  // Moves that lose nothing are made at once, without trying the others: a
  // card (or a run) that continues a build pile's run whose lowest card is
  // a 10 or below goes onto it.
  bool safeMoves = true;
  // The reserve is free storage: a reserve card goes to an empty place only
  // once the next card of its suit outside the reserve can be played onto
  // it, and never to an empty stack.
  bool reserveWaits = true;

  static SolverOptions AllOff() { return SolverOptions{false, false, false, false, false}; }
};

// A place as the move rules name it: Col 1 to 4 and Row 1 to 4 for the
// grid, Col 5 and the card's position at that moment for the reserve.
struct SolverPlace {
  std::int16_t col = 0;
  std::int16_t row = 0;
  friend bool operator==(const SolverPlace&, const SolverPlace&) = default;
};

// One put-down of a winning line: the hand picked up at `from` goes to `to`.
// (A stack's face-down top card is turned by a click first; turns are not
// moves of the line.)
struct SolverMove {
  SolverPlace from;
  SolverPlace to;
  friend bool operator==(const SolverMove&, const SolverMove&) = default;
};

struct SolveResult {
  bool winnable = false;
  std::uint64_t states = 0;      // distinct states searched
  std::vector<SolverMove> line;  // a winning line, or empty
};

// Decides exactly, knowing every card, whether the win (all twelve places of
// rows 2 to 4 empty) can be reached from `table` by the move rules. The
// table holds no hand; its scores play no part. No budget: the search ends
// with a winning line or after every reachable state was searched.
SolveResult Solve(const TableState& table, const SolverOptions& options = {});

// Plays a line on `table` by the game's own move rules, one click at a time
// (a face-down stack top is turned by a click first), telling `click` of
// each. True when every put-down was taken and the last one won; false at
// the first that was refused, or when the line ends without the win. A
// prefix of a line leaves `table` where it stops (and returns false).
bool PlayLine(TableState& table, const std::vector<SolverMove>& line,
              const std::function<void(SolverPlace)>& click = {});

}  // namespace corvale
