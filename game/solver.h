#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/table.h"

namespace corvale {

// What the solver may leave out or take as settled. Each keeps the answer
// exact (the arguments stand at the top of solver.cpp) and can be switched
// off, so that tests can check on small tables that every combination
// answers as a search by the game's own rules does.
struct SolverOptions {
  // Remember every state searched, and search none twice. Off, only the
  // states on the current line are remembered (to cut cycles): exact, but
  // exponential, for small tables only.
  bool transpositions = true;
  // Stop once no stack holds more than one card: from there the rest is
  // always won, and a finishing rule plays it out. Off, the search runs on
  // to the win itself. (Only for a table that holds every card of the
  // suits it has not completed, as every deal does.)
  bool earlyGoal = true;
  // A run takes its next card at once whenever that card can be picked up
  // (from the reserve, a stack's top, an emptied stack, or as the lowest
  // card of another run), unless the run is a lone Jack or Queen. Off,
  // every such join is a move tried like any other.
  bool forcedJoins = true;
  // A reserve card is put down only where it is of use at once: an Ace on
  // an empty build pile when the next card of its suit not in the reserve
  // can be picked up, a card onto a run it continues (but a King onto a
  // lone Queen, and a Queen onto a lone Jack only when that suit's King can
  // be picked up outside the reserve). Never to an empty court cell or
  // stack, nor any other card to an empty build pile. Off, every put-down
  // of a reserve card the rules allow is tried.
  bool reserveRules = true;
  // Moves that give back the state they leave are not tried: a build
  // pile's whole run to an empty build pile, a court cell's run to the
  // other, empty court cell, a stack's only card to an empty stack.
  bool skipUselessMoves = true;

  static SolverOptions AllOff() { return SolverOptions{false, false, false, false, false}; }
};

// How far a search may go: a budget of states (0: none) and a flag it
// polls at least every thousand states; either ends it undecided.
struct SolveLimits {
  std::uint64_t maxStates = 0;
  const std::atomic<bool>* cancel = nullptr;
};

// One put-down of a winning line: the hand picked up at `from` goes to `to`.
// (A stack's face-down top card is turned by a click first; turns are not
// moves of the line.) A move to an empty place names the first such place
// in column, then row order.
// Places are named as a click names them (game/table.h): a reserve card by
// its position at that moment.
struct SolverMove {
  Place from;
  Place to;
  friend bool operator==(const SolverMove&, const SolverMove&) = default;
};

// The states a new deal's search may take under Winnable Deals Only before
// the deal is dealt again: a winnable deal whose line lies further is
// skipped (the survey of 200 000 deals finds 73 of 188 686, 0.04 %).
inline constexpr std::uint64_t kWinnableDealBudget = 50000;

struct SolveResult {
  bool winnable = false;
  // False when the budget ran out or the search was cancelled: `winnable`
  // then says nothing.
  bool decided = true;
  std::uint64_t states = 0;      // distinct states searched
  std::vector<SolverMove> line;  // a winning line, played by the game's rules; or empty
};

// Decides exactly, knowing every card, whether the win (all twelve places
// of rows 2 to 4 empty) can be reached from `table` by the move rules. The
// table holds no hand; its scores play no part. The search ends with a
// winning line, after every reachable state was searched, or at a limit.
//
// The state table belongs to the Solver: a caller that solves many tables
// keeps one Solver and so one table; two Solvers share nothing, so two
// threads may search at once with one each.
class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  SolveResult Solve(const TableState& table, const SolverOptions& options = {}, const SolveLimits& limits = {});

 private:
  struct Search;
  std::unique_ptr<Search> search_;
};

// A search with a Solver of its own.
SolveResult Solve(const TableState& table, const SolverOptions& options = {}, const SolveLimits& limits = {});

// Plays a line on `table` by the game's own move rules, one click at a time
// (a face-down stack top is turned by a click first), telling `click` of
// each. True when every put-down was taken and the last one won; false at
// the first that was refused, or when the line ends without the win. A
// prefix of a line leaves `table` where it stops (and returns false).
bool PlayLine(TableState& table, const std::vector<SolverMove>& line,
              const std::function<void(Place)>& click = {});

}  // namespace corvale
