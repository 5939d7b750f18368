#include "game/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include "game/moves.h"
#include "game/state_table.h"

namespace corvale {
namespace {

// How the search works, and why it is exact
// -----------------------------------------
// The table is searched depth first over whole states, knowing every card.
// Turning a stack's face-down top card is free and never hurts (the card
// stays where it is, and only then can it be picked up), so a stack's top
// card counts as available and turns are left to whoever plays the line.
// The score plays no part in the win.
//
// A *unit* is what one pick-up takes: a reserve card, a stack's top card
// (one of its deal, or a Jack, Queen or King put on it once it was empty),
// or a whole run of a build pile or court cell. Units are never split: a
// run only grows, by a unit put on its top or by being put on another run.
// A card can be picked up ("reached") when it is the lowest card of a unit;
// a stack card under another is not.
//
// States. Which build pile, court cell or emptied stack holds what does not
// matter: places of one kind are interchangeable (each takes and gives by
// the same rules), so a state holds, per suit, the cards lying in runs, the
// lowest card of each run and whether that run lies on a court cell; the
// Jacks, Queens and Kings put on emptied stacks; the reserve cards still
// there; each stack's depth (its deal cards gone); and the suits completed.
// Its key needs no sorting, and a move to "an empty build pile" is one
// move, not one for each empty pile.
//
// The goal (earlyGoal). Once no stack holds more than one card, the rest is
// always won. Every card of a suit not yet completed then lies in a unit:
// in the reserve, alone on a stack, or in a run. Runs only join on their
// lowest card, so the card above a run's top is always the lowest card of
// another unit: it can be put on that run. So:
//   - A build pile whose run starts with an Ace is completed: its next card
//     is put on it again and again up to the King, and the pile is empty.
//   - Else with an empty build pile, the Ace of a suit not completed (in the
//     reserve, or alone on a stack) goes there, and the same follows.
//   - Else all six build piles hold runs, none from an Ace. Six runs of four
//     suits: two are of one suit; take two with no third of that suit on a
//     build pile between them. Every card between the lower one's top and
//     the higher one's lowest card lies in the reserve, alone on a stack or
//     in a court cell's run (wholly between them, as runs do not overlap),
//     so they are put on the lower run in order, and then the higher run:
//     a build pile is free.
// Suit by suit the table empties. Finish() plays this out, so that a line
// always ends with the win. A win leaves no stack with a card, so every
// winning line passes such a state: stopping there decides the same.
//
// Transpositions: a state searched to the end without a win has no winning
// line, whatever line led to it again.
//
// Forced joins (forcedJoins). Let a run V end with the card c-1, and let c
// be the lowest card of a unit U. If V's lowest card is a 10 or below, V
// can only leave the build piles (court cells and stacks take only Jacks,
// Queens and Kings at the bottom of a hand) by being completed, and the
// win needs its pile empty: every winning line puts U (or the unit holding
// c by then) on the unit holding c-1 at some point. If V is Jack to Queen,
// the King may go elsewhere in a winning line, or nowhere. Either way,
// putting U on V at once loses nothing. Take the winning line and leave out
// that put-down and every move of U before it: every move of V can be made
// with V and U together (a target looks only at a hand's lowest card, and
// V is no lone Jack or Queen, which alone could go to an empty stack), a
// unit put on U's top goes on the same top, nothing but U goes on c-1,
// nothing goes on a King, the places U stood on are free sooner (only more
// is allowed), a stack U left shows its next card sooner, and U's own
// moves after it (a King from an empty court cell or stack to elsewhere)
// are not needed. The line is shorter and wins. A lone Jack or Queen is
// left out: alone it may still need to go to an emptied stack.
//
// The reserve (reserveRules). A reserve card can be picked up at any time
// and is never in anybody's way, so one kept there can do all a card put
// down can do later. Putting it down is of use only where a unit then goes
// on it that could not go elsewhere:
//   - Any card but an Ace on an empty place: the unit that would go on it
//     can go to that empty place itself (an empty build pile takes
//     anything; an empty court cell takes the Queen or King that would go
//     on a Jack or Queen), and the reserve card can be put under it later
//     by putting it on its own lower neighbour first. A stack takes no card
//     on another. So never.
//   - An Ace on an empty build pile: nothing can go under an Ace, so this
//     may be needed. But not before the next card of its suit that is not
//     in the reserve (the cards between follow from the reserve by the
//     forced joins) can be picked up: until then the pile stays empty,
//     which only allows more. A suit that lies whole in the reserve needs
//     no pile at all.
//   - Onto a run it continues: the forced joins do it where they apply.
//     A King onto a lone Queen, never: the Queen alone can go wherever the
//     Queen and King could, and to an emptied stack too. A Queen onto a
//     lone Jack likewise, but for the King that would then go on it: so
//     only once the King can be picked up outside the reserve.
//
// Useless moves (skipUselessMoves): a whole build run to an empty build
// pile, a court run to the other, empty court cell, and a stack's only
// card to an empty stack (a stack holding only its last card of the deal
// plays exactly like an emptied stack holding that card) each give a state
// equal to the one they leave under the swaps above.
//
// Every pruning keeps a winning line that uses only the moves it tries,
// and none longer, so the search over what is left, with transpositions,
// finds a win whenever one exists.
//
// Order. Each child is made with its forced joins, and the children are
// tried with the most stack cards gone first: wins are found in few states.

constexpr int kStacks = 6;
constexpr int kBuildPiles = 6;
constexpr int kCourtCells = 2;
constexpr std::uint16_t kAllRanks = 0x1FFF;

constexpr Place kStackPlace[kStacks] = {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}};
constexpr Place kBuildPlace[kBuildPiles] = {{1, 2}, {1, 3}, {1, 4}, {4, 2}, {4, 3}, {4, 4}};
constexpr Place kCourtPlace[kCourtCells] = {{1, 1}, {4, 1}};

constexpr std::uint16_t Bit(int rank) { return static_cast<std::uint16_t>(1u << (rank - 1)); }
constexpr bool Has(std::uint16_t mask, int rank) { return (mask >> (rank - 1)) & 1u; }
// Ranks from..to.
constexpr std::uint16_t Span(int from, int to) {
  return static_cast<std::uint16_t>(((1u << to) - 1) & ~((1u << (from - 1)) - 1));
}
constexpr int CardIndex(int suit, int rank) { return (suit - 1) * 13 + (rank - 1); }  // 0..51
// The cards of a mask. Written out: the baseline x86-64 has no popcount
// instruction, and std::popcount would be a call into the runtime.
constexpr int Count(std::uint16_t mask) {
  unsigned v = mask;
  v = v - ((v >> 1) & 0x5555u);
  v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
  v = (v + (v >> 4)) & 0x0F0Fu;
  return static_cast<int>((v + (v >> 8)) & 0x1Fu);
}

struct State {
  std::array<std::uint16_t, 4> run{};     // per suit: the cards lying in runs
  std::array<std::uint16_t, 4> base{};    // ... the lowest card of each run
  std::array<std::uint16_t, 4> court{};   // ... those bases whose run lies on a court cell
  std::array<std::uint16_t, 4> placed{};  // Jacks, Queens and Kings put on emptied stacks
  std::uint16_t reserve = 0;              // the reserve cards still there, by position at the start
  std::array<std::uint8_t, kStacks> depth{};  // deal cards gone from each stack: 0 to 6
  std::uint8_t done = 0;                  // suits completed

  friend bool operator==(const State&, const State&) = default;
};

enum class From : std::uint8_t { None, Reserve, Stack, Placed, Build, Court };
enum class To : std::uint8_t { EmptyBuild, EmptyCourt, EmptyStack, Onto };

// A move of the unit whose lowest card is (suit, rank). Onto: the run that
// ends with the card below it.
struct Move {
  std::int8_t suit;
  std::int8_t rank;
  From from;
  To to;
};

}  // namespace

struct Solver::Search {
  // ---- the deal --------------------------------------------------------------------
  std::array<std::array<TCard, 6>, kStacks> stackCards{};  // [stack][depth]: the top at that depth
  std::array<std::int8_t, 52> stackOf{};     // a deal card's stack, or -1
  std::array<std::int8_t, 52> depthOf{};     // ... and the depth at which it is the top
  std::array<TCard, 16> reserveCards{};
  std::array<std::int8_t, 52> reserveOf{};   // a card's reserve index, or -1
  int reserveCount = 0;
  bool wholeDeck = true;  // every card of the suits not completed is on the table

  SolverOptions options;
  SolveLimits limits;
  StateTable seen;
  std::uint64_t states = 0;
  bool stopped = false;

  struct Child {
    State state;
    Move move;
    int gone;
  };
  // A state on the current line, with its children; the child searched
  // now (or last) is children[next - 1].
  struct Frame {
    State state;
    StateKey key;
    std::size_t childBegin, childEnd, next;
  };
  std::vector<Frame> frames;
  std::vector<Child> children;
  std::vector<Move> path;

  // ---- what lies where ---------------------------------------------------------------

  // The run's cards above its base run on to the first rank that lies in
  // no run or starts a run of its own (there is always one past the King).
  static int RunTop(const State& s, int si, int base) {
    const unsigned stops = (~static_cast<unsigned>(s.run[si]) | s.base[si]) >> base;
    return base + std::countr_zero(stops);
  }

  // Whether the run from `base` to `top` takes its next card at once when
  // it can be picked up: not a King's run, nor a lone Jack or Queen (which
  // alone may still need an emptied stack; see the forced joins above).
  static bool JoinsAtOnce(int base, int top) { return top != kKing && !(top == base && (base == kJack || base == kQueen)); }

  // The run that holds (si, rank): its lowest card.
  static int RunBaseOf(const State& s, int si, int rank) {
    return std::bit_width(static_cast<unsigned>(s.base[si] & Span(1, rank)));
  }

  From Reachable(const State& s, int suit, int rank) const {
    const int si = suit - 1, c = CardIndex(suit, rank);
    if (reserveOf[c] >= 0 && ((s.reserve >> reserveOf[c]) & 1u)) return From::Reserve;
    if (Has(s.base[si], rank)) return Has(s.court[si], rank) ? From::Court : From::Build;
    if (Has(s.placed[si], rank)) return From::Placed;
    if (stackOf[c] >= 0 && s.depth[stackOf[c]] == depthOf[c]) return From::Stack;
    return From::None;
  }

  static int BuildRuns(const State& s) {
    int n = 0;
    for (int si = 0; si < 4; ++si) n += Count(static_cast<std::uint16_t>(s.base[si] & ~s.court[si]));
    return n;
  }
  static int CourtRuns(const State& s) {
    int n = 0;
    for (int si = 0; si < 4; ++si) n += Count(s.court[si]);
    return n;
  }
  static int EmptyStacks(const State& s) {
    int n = 0;
    for (int k = 0; k < kStacks; ++k) n += s.depth[k] == 6;
    for (int si = 0; si < 4; ++si) n -= Count(s.placed[si]);
    return n;
  }

  static int Gone(const State& s) {
    int n = 0;
    for (int k = 0; k < kStacks; ++k) n += s.depth[k];
    return n;
  }

  bool Won(const State& s) const {
    if (options.earlyGoal && wholeDeck) {
      for (int k = 0; k < kStacks; ++k)
        if (s.depth[k] < 5) return false;
      return true;
    }
    for (int k = 0; k < kStacks; ++k)
      if (s.depth[k] != 6) return false;
    for (int si = 0; si < 4; ++si)
      if (s.placed[si] || (s.base[si] & ~s.court[si])) return false;
    return true;
  }

  static StateKey KeyOf(const State& s) {
    std::uint64_t a = 0;
    for (int k = 0; k < kStacks; ++k) a |= std::uint64_t{s.depth[k]} << (3 * k);
    a |= std::uint64_t{s.reserve} << 18;
    for (int si = 0; si < 4; ++si) {
      a |= std::uint64_t{static_cast<std::uint16_t>(s.placed[si] >> 10)} << (34 + 3 * si);
      a |= std::uint64_t{static_cast<std::uint16_t>(s.court[si] >> 10)} << (50 + 3 * si);
    }
    a |= std::uint64_t{s.done} << 46;
    std::uint64_t b = 0;
    for (int si = 0; si < 4; ++si) b |= std::uint64_t{s.base[si]} << (13 * si);
    return StateKey{a, b};
  }

  // ---- moves ----------------------------------------------------------------------------

  void Apply(State& s, const Move& m) const {
    const int si = m.suit - 1, c = CardIndex(m.suit, m.rank);
    int top = m.rank;
    switch (m.from) {
      case From::Reserve: s.reserve = static_cast<std::uint16_t>(s.reserve & ~(1u << reserveOf[c])); break;
      case From::Stack: ++s.depth[stackOf[c]]; break;
      case From::Placed: s.placed[si] = static_cast<std::uint16_t>(s.placed[si] & ~Bit(m.rank)); break;
      case From::Build:
      case From::Court:
        top = RunTop(s, si, m.rank);
        s.run[si] = static_cast<std::uint16_t>(s.run[si] & ~Span(m.rank, top));
        s.base[si] = static_cast<std::uint16_t>(s.base[si] & ~Bit(m.rank));
        s.court[si] = static_cast<std::uint16_t>(s.court[si] & ~Bit(m.rank));
        break;
      case From::None: assert(false); break;
    }
    switch (m.to) {
      case To::EmptyBuild:
      case To::EmptyCourt:
        s.run[si] = static_cast<std::uint16_t>(s.run[si] | Span(m.rank, top));
        s.base[si] = static_cast<std::uint16_t>(s.base[si] | Bit(m.rank));
        if (m.to == To::EmptyCourt) s.court[si] = static_cast<std::uint16_t>(s.court[si] | Bit(m.rank));
        break;
      case To::EmptyStack: s.placed[si] = static_cast<std::uint16_t>(s.placed[si] | Bit(m.rank)); break;
      case To::Onto: {
        s.run[si] = static_cast<std::uint16_t>(s.run[si] | Span(m.rank, top));
        const int under = RunBaseOf(s, si, m.rank - 1);
        if (under == kAce && top == kKing && !Has(s.court[si], under)) {
          // Ace to King is complete: its cards leave the table.
          s.run[si] = s.base[si] = s.court[si] = 0;
          s.done = static_cast<std::uint8_t>(s.done | (1u << si));
        }
        break;
      }
    }
  }

  // The forced joins, until none is left; each is written to `joins`.
  void Join(State& s, std::vector<Move>* joins) const {
    if (!options.forcedJoins) return;
    for (bool again = true; again;) {
      again = false;
      for (int si = 0; si < 4 && !again; ++si) {
        for (std::uint16_t bases = s.base[si]; bases && !again; bases = static_cast<std::uint16_t>(bases & (bases - 1))) {
          const int b = std::countr_zero(static_cast<unsigned>(bases)) + 1;
          const int t = RunTop(s, si, b);
          if (!JoinsAtOnce(b, t)) continue;
          const From from = Reachable(s, si + 1, t + 1);
          if (from == From::None) continue;
          const Move m{static_cast<std::int8_t>(si + 1), static_cast<std::int8_t>(t + 1), from, To::Onto};
          Apply(s, m);
          if (joins) joins->push_back(m);
          again = true;
        }
      }
    }
  }

  // The forced joins after the move `m` on a state that had none left.
  // Only what the move changed can join: the run that now holds the moved
  // unit (its top may meet the next card) and a stack card the move laid
  // open (it may go on the run that ends below it); and after each join,
  // the same of that join. Forced joins never compete (a card goes on the
  // one run that ends below it), so this ends in the state Join reaches.
  void JoinAfter(State& s, const Move& m, std::vector<Move>* joins = nullptr) const {
    if (!options.forcedJoins) return;
    // What to look at: a run by one of its cards, or a card laid open on a
    // stack (rank negative).
    struct Look {
      std::int8_t suit, rank;
    };
    std::array<Look, 64> todo;
    int count = 0;
    const auto opened = [&](const Move& by) {
      if (by.from != From::Stack) return;
      const int k = stackOf[static_cast<std::size_t>(CardIndex(by.suit, by.rank))];
      if (s.depth[k] >= 6) return;
      const TCard c = stackCards[k][s.depth[k]];
      todo[count++] = Look{c.Suit, static_cast<std::int8_t>(-c.Rank)};
    };
    const auto join = [&](int si, int base, int top) {
      const From from = Reachable(s, si + 1, top + 1);
      if (from == From::None) return;
      const Move j{static_cast<std::int8_t>(si + 1), static_cast<std::int8_t>(top + 1), from, To::Onto};
      Apply(s, j);
      if (joins) joins->push_back(j);
      if (Has(s.run[si], base)) todo[count++] = Look{j.suit, static_cast<std::int8_t>(base)};
      opened(j);
    };
    if (m.to != To::EmptyStack) todo[count++] = Look{m.suit, m.rank};
    opened(m);
    while (count > 0) {
      const Look look = todo[--count];
      const int si = look.suit - 1;
      if (look.rank > 0) {
        if (!Has(s.run[si], look.rank)) continue;  // completed, and gone
        const int b = RunBaseOf(s, si, look.rank);
        const int t = RunTop(s, si, b);
        if (JoinsAtOnce(b, t)) join(si, b, t);
      } else {
        const int rank = -look.rank;
        if (rank == kAce || !Has(s.run[si], rank - 1)) continue;
        const int b = RunBaseOf(s, si, rank - 1);
        if (JoinsAtOnce(b, rank - 1)) join(si, b, rank - 1);
      }
    }
  }

  // The first card of the suit above the Ace that is not in the reserve
  // can be picked up (so an Ace from the reserve is of use on a pile).
  bool AceOfUse(const State& s, int suit) const {
    for (int rank = 2; rank <= kKing; ++rank) {
      const From where = Reachable(s, suit, rank);
      if (where == From::Reserve) continue;
      return where != From::None;
    }
    return false;
  }

  // Every move worth trying from `s`, appended to `out`.
  void Moves(const State& s, std::vector<Move>& out) const {
    const bool emptyBuild = BuildRuns(s) < kBuildPiles;
    const bool emptyCourt = CourtRuns(s) < kCourtCells;
    const bool emptyStack = EmptyStacks(s) > 0;
    const bool rules = options.reserveRules, useless = options.skipUselessMoves;
    const auto targets = [&](int suit, int rank, int top, From from) {
      const int si = suit - 1;
      const bool single = top == rank;
      const Move m{static_cast<std::int8_t>(suit), static_cast<std::int8_t>(rank), from, To::EmptyBuild};
      if (emptyBuild && !(useless && from == From::Build) &&
          !(rules && from == From::Reserve && !(rank == kAce && AceOfUse(s, suit))))
        out.push_back(m);
      if (emptyCourt && rank >= kJack && !(useless && from == From::Court) && !(rules && from == From::Reserve))
        out.push_back(Move{m.suit, m.rank, from, To::EmptyCourt});
      if (emptyStack && single && rank >= kJack && !(rules && from == From::Reserve) &&
          !(useless && (from == From::Placed ||
                        (from == From::Stack && s.depth[stackOf[CardIndex(suit, rank)]] == 5))))
        out.push_back(Move{m.suit, m.rank, from, To::EmptyStack});
      // Onto the run that ends below it (the joins took it already where
      // they apply).
      if (rank > kAce && Has(s.run[si], rank - 1)) {
        const int under = RunBaseOf(s, si, rank - 1);
        const bool lone = under == rank - 1 && (under == kJack || under == kQueen);
        if (options.forcedJoins && !lone) return;
        if (rules && from == From::Reserve && lone) {
          if (rank == kKing) return;  // onto a lone Queen
          const From king = Reachable(s, suit, kKing);
          if (king == From::None || king == From::Reserve) return;
        }
        out.push_back(Move{m.suit, m.rank, from, To::Onto});
      }
    };
    for (int k = 0; k < kStacks; ++k) {
      if (s.depth[k] >= 6) continue;
      const TCard c = stackCards[k][s.depth[k]];
      targets(c.Suit, c.Rank, c.Rank, From::Stack);
    }
    for (int si = 0; si < 4; ++si) {
      for (std::uint16_t bases = s.base[si]; bases; bases = static_cast<std::uint16_t>(bases & (bases - 1))) {
        const int b = std::countr_zero(static_cast<unsigned>(bases)) + 1;
        targets(si + 1, b, RunTop(s, si, b), Has(s.court[si], b) ? From::Court : From::Build);
      }
      for (std::uint16_t p = s.placed[si]; p; p = static_cast<std::uint16_t>(p & (p - 1))) {
        const int r = std::countr_zero(static_cast<unsigned>(p)) + 1;
        targets(si + 1, r, r, From::Placed);
      }
    }
    for (int i = 0; i < reserveCount; ++i)
      if ((s.reserve >> i) & 1u) targets(reserveCards[i].Suit, reserveCards[i].Rank, reserveCards[i].Rank, From::Reserve);
  }

  // ---- the end of a line ----------------------------------------------------------------

  // From a goal state, the moves that win (see the top of the file).
  std::vector<Move> Finish(State s) const {
    std::vector<Move> moves;
    const auto move = [&](int suit, int rank, To to) {
      const Move m{static_cast<std::int8_t>(suit), static_cast<std::int8_t>(rank), Reachable(s, suit, rank), to};
      assert(m.from != From::None);
      Apply(s, m);
      moves.push_back(m);
    };
    // Puts the units from `from` up to `to` of a suit, in order, on the run
    // below them.
    const auto extend = [&](int suit, int from, int to) {
      for (int rank = from; rank <= to;) {
        const From where = Reachable(s, suit, rank);
        const int top = where == From::Build || where == From::Court ? RunTop(s, suit - 1, rank) : rank;
        move(suit, rank, To::Onto);
        rank = top + 1;
      }
    };
    for (int guard = 0; guard < 200; ++guard) {
      if (s.done == 0xF) return moves;
      bool progressed = false;
      // A build pile whose run starts with an Ace: complete it.
      for (int si = 0; si < 4 && !progressed; ++si) {
        if (Has(s.base[si], kAce) && !Has(s.court[si], kAce)) {
          extend(si + 1, RunTop(s, si, kAce) + 1, kKing);
          progressed = true;
        }
      }
      if (progressed) continue;
      if (BuildRuns(s) < kBuildPiles) {
        for (int si = 0; si < 4 && !progressed; ++si) {
          if ((s.done >> si) & 1u) continue;
          move(si + 1, kAce, To::EmptyBuild);
          progressed = true;
        }
        continue;
      }
      // Six build runs, none from an Ace: join two of one suit.
      for (int si = 0; si < 4 && !progressed; ++si) {
        const std::uint16_t builds = static_cast<std::uint16_t>(s.base[si] & ~s.court[si]);
        if (Count(builds) < 2) continue;
        const int low = std::countr_zero(static_cast<unsigned>(builds)) + 1;
        const int high = std::countr_zero(static_cast<unsigned>(builds & ~Bit(low))) + 1;
        extend(si + 1, RunTop(s, si, low) + 1, high);
        progressed = true;
      }
      if (!progressed) break;
    }
    assert(false && "the finishing rule found no move");
    return moves;
  }

  // ---- the search -----------------------------------------------------------------------

  // Pushes the frame of a state not seen before and makes its children;
  // true when one of them is a goal (then the path leads to it).
  bool Enter(const State& s, const StateKey& key) {
    ++states;
    if ((limits.maxStates && states >= limits.maxStates) ||
        ((states & 1023) == 0 && limits.cancel && limits.cancel->load(std::memory_order_relaxed))) {
      stopped = true;
      return false;
    }
    const std::size_t begin = children.size();
    std::vector<Move>& moves = moveBuffer;
    moves.clear();
    Moves(s, moves);
    for (const Move& m : moves) {
      Child c{s, m, 0};
      Apply(c.state, m);
      JoinAfter(c.state, m);
      if (Won(c.state)) {
        winning = m;
        children.resize(begin);
        return true;
      }
      if (seen.Contains(KeyOf(c.state))) continue;
      c.gone = Gone(c.state);
      children.push_back(c);
    }
    // Most stack cards gone first, in the order made among equals: an
    // insertion sort, as a state has few children (and std::stable_sort
    // would take a buffer from the heap at every state).
    for (std::size_t i = begin + 1; i < children.size(); ++i) {
      if (children[i - 1].gone >= children[i].gone) continue;
      const Child c = children[i];
      std::size_t j = i;
      for (; j > begin && children[j - 1].gone < c.gone; --j) children[j] = children[j - 1];
      children[j] = c;
    }
    frames.push_back(Frame{s, key, begin, children.size(), begin});
    return false;
  }

  // The line to the goal, once it is found: the moves of the current line
  // (each frame's child searched now) and the winning move, each with the
  // forced joins it brings, played again from the start. (Made once, at the
  // end: during the search only the moves themselves are kept.)
  void MakePath(State s) {
    for (const Frame& f : frames) {
      const Move& m = children[f.next - 1].move;
      path.push_back(m);
      Apply(s, m);
      JoinAfter(s, m, &path);
    }
    path.push_back(winning);
    Apply(s, winning);
    JoinAfter(s, winning, &path);
    goal = s;
  }

  bool Run(State start) {
    Join(start, &path);
    if (Won(start)) {
      goal = start;
      return true;
    }
    const StateKey key = KeyOf(start);
    seen.Insert(key);
    if (Enter(start, key)) {
      MakePath(start);
      return true;
    }
    if (stopped) return false;
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.next == f.childEnd) {
        if (!options.transpositions) seen.Erase(f.key);
        children.resize(f.childBegin);
        frames.pop_back();
        continue;
      }
      const Child& c = children[f.next++];
      const StateKey childKey = KeyOf(c.state);
      if (!seen.Insert(childKey)) continue;
      const State child = c.state;  // Enter may move the children
      if (Enter(child, childKey)) {
        // The frame of the state the win was found from is not pushed: the
        // last frame's child is that state.
        MakePath(start);
        return true;
      }
      if (stopped) return false;
    }
    return false;
  }

  Move winning{};

  std::vector<Move> moveBuffer;
  State goal;
};

namespace {

// ---- the game's places, for the line ---------------------------------------------------

// Where the card a move picks up lies, among the places of the kind the
// move takes it from.
Place WhereIs(const TableState& table, TCard card, From from) {
  switch (from) {
    case From::Reserve:
      for (int i = 1; i <= table.ReserveCount; ++i)
        if (table.Deck[i] == card) return Place{kReserveColumn, static_cast<std::int16_t>(i)};
      break;
    case From::Stack:
    case From::Placed:
      for (const Place& p : kStackPlace) {
        const TPile& pile = table.At(p.Col, p.Row);
        if (!pile.Empty && pile.TopIndex >= 1 && pile.TopIndex <= 6 && pile.Cards[pile.TopIndex] == card) return p;
      }
      break;
    case From::Build:
      for (const Place& p : kBuildPlace)
        if (!table.At(p.Col, p.Row).Empty && table.At(p.Col, p.Row).Base == card) return p;
      break;
    case From::Court:
      for (const Place& p : kCourtPlace)
        if (!table.At(p.Col, p.Row).Empty && table.At(p.Col, p.Row).Base == card) return p;
      break;
    case From::None: break;
  }
  return {};
}

Place TargetOf(const TableState& table, const Move& m) {
  switch (m.to) {
    case To::EmptyBuild:
      for (const Place& p : kBuildPlace)
        if (table.At(p.Col, p.Row).Empty) return p;
      break;
    case To::EmptyCourt:
      for (const Place& p : kCourtPlace)
        if (table.At(p.Col, p.Row).Empty) return p;
      break;
    case To::EmptyStack:
      for (const Place& p : kStackPlace)
        if (table.At(p.Col, p.Row).Empty) return p;
      break;
    case To::Onto: {
      const TCard below{m.suit, static_cast<std::int8_t>(m.rank - 1)};
      for (const Place& p : kBuildPlace)
        if (!table.At(p.Col, p.Row).Empty && table.At(p.Col, p.Row).Top == below) return p;
      for (const Place& p : kCourtPlace)
        if (!table.At(p.Col, p.Row).Empty && table.At(p.Col, p.Row).Top == below) return p;
      break;
    }
  }
  return {};
}

// The wins the game's rules reported for the clicks of a line.
struct Referee {
  int wins = 0;
};

// One put-down by the game's rules: turned first where the source is a
// face-down stack top. False when it was refused.
bool PlayMove(TableState& table, Referee& referee, const SolverMove& m,
              const std::function<void(Place)>& click) {
  THand hand;
  const auto clickOn = [&](Place p) {
    const Outcome out = Click(table, hand, p.Col, p.Row);
    referee.wins += out.won;
    if (click) click(p);
    return out;
  };
  if (m.from.Col != kReserveColumn) {
    const TPile& source = table.At(m.from.Col, m.from.Row);
    if (source.IsStack && !source.FaceUp) clickOn(m.from);
  }
  clickOn(m.from);
  if (!hand.Dragging) return false;
  return clickOn(m.to).kind == Outcome::Kind::Moved || referee.wins > 0;
}

}  // namespace

Solver::Solver() : search_(std::make_unique<Search>()) {}
Solver::~Solver() = default;


SolveResult Solver::Solve(const TableState& table, const SolverOptions& options, const SolveLimits& limits) {
  Search& s = *search_;
  s.options = options;
  s.limits = limits;
  s.seen.NewSearch();
  s.states = 0;
  s.stopped = false;
  s.frames.clear();
  s.children.clear();
  s.path.clear();

  // The deal as the search sees it.
  State start;
  std::array<bool, 52> present{};
  s.stackOf.fill(-1);
  s.depthOf.fill(-1);
  s.reserveOf.fill(-1);
  s.reserveCount = std::min<int>(table.ReserveCount, kFullReserve);
  for (int i = 0; i < s.reserveCount; ++i) {
    const TCard c = table.Deck[i + 1];
    s.reserveCards[static_cast<std::size_t>(i)] = c;
    s.reserveOf[static_cast<std::size_t>(CardIndex(c.Suit, c.Rank))] = static_cast<std::int8_t>(i);
    start.reserve = static_cast<std::uint16_t>(start.reserve | (1u << i));
    present[static_cast<std::size_t>(CardIndex(c.Suit, c.Rank))] = true;
  }
  for (int k = 0; k < kStacks; ++k) {
    const TPile& pile = table.At(kStackPlace[k].Col, kStackPlace[k].Row);
    const bool holds = !pile.Empty && pile.TopIndex >= 1 && pile.TopIndex <= 6;
    start.depth[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(holds ? pile.TopIndex - 1 : 6);
    for (int d = 0; d < 6; ++d) {
      const TCard c = pile.Cards[d + 1];
      s.stackCards[static_cast<std::size_t>(k)][static_cast<std::size_t>(d)] = c;
      if (!holds || d < pile.TopIndex - 1) continue;
      const auto ci = static_cast<std::size_t>(CardIndex(c.Suit, c.Rank));
      s.stackOf[ci] = static_cast<std::int8_t>(k);
      s.depthOf[ci] = static_cast<std::int8_t>(d);
      present[ci] = true;
    }
  }
  const auto addRun = [&](const TPile& pile, bool court) {
    if (pile.Empty) return;
    const int si = pile.Base.Suit - 1;
    start.run[static_cast<std::size_t>(si)] |= Span(pile.Base.Rank, pile.Top.Rank);
    start.base[static_cast<std::size_t>(si)] |= Bit(pile.Base.Rank);
    if (court) start.court[static_cast<std::size_t>(si)] |= Bit(pile.Base.Rank);
    for (int r = pile.Base.Rank; r <= pile.Top.Rank; ++r) present[static_cast<std::size_t>(CardIndex(pile.Base.Suit, r))] = true;
  };
  for (const Place& p : kBuildPlace) addRun(table.At(p.Col, p.Row), false);
  for (const Place& p : kCourtPlace) addRun(table.At(p.Col, p.Row), true);
  // A suit none of whose cards is on the table was completed; one that
  // lacks only some (a table made for a test) can never be.
  s.wholeDeck = true;
  for (int si = 0; si < 4; ++si) {
    int count = 0;
    for (int r = 1; r <= 13; ++r) count += present[static_cast<std::size_t>(si * 13 + r - 1)];
    if (count == 0) start.done = static_cast<std::uint8_t>(start.done | (1u << si));
    else if (count < 13) s.wholeDeck = false;
  }

  SolveResult result;
  const bool won = s.Run(start);
  result.states = s.states;
  if (s.stopped) {
    result.decided = false;
    return result;
  }
  result.winnable = won;
  if (!won) return result;
  // The line: the path, then the finishing rule (with the early goal), each
  // move played by the game's rules on the table as it stands then.
  std::vector<Move> moves = s.path;
  if (options.earlyGoal && s.wholeDeck) {
    const std::vector<Move> rest = s.Finish(s.goal);
    moves.insert(moves.end(), rest.begin(), rest.end());
  }
  TableState played = table;
  Referee referee;
  result.line.reserve(moves.size());
  for (const Move& m : moves) {
    const SolverMove step{WhereIs(played, TCard{m.suit, m.rank}, m.from), TargetOf(played, m)};
    result.line.push_back(step);
    if (!PlayMove(played, referee, step, {}) || referee.wins > 0) break;
  }
  return result;
}

SolveResult Solve(const TableState& table, const SolverOptions& options, const SolveLimits& limits) {
  return Solver().Solve(table, options, limits);
}

bool PlayLine(TableState& table, const std::vector<SolverMove>& line, const std::function<void(Place)>& click) {
  Referee referee;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!PlayMove(table, referee, line[i], click)) return false;
    if (referee.wins > 0) return i + 1 == line.size();
  }
  return line.empty() && IsWon(table);
}

}  // namespace corvale
