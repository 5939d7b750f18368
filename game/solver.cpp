#include "game/solver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/moves.h"

namespace corvale {
namespace {

// Why the search is exact
// -----------------------
// The table is searched depth first over whole states, knowing every card.
// Turning a stack's face-down top card is free and never hurts (the card
// stays where it is, and only then can it be picked up), so a stack's top
// card counts as available and turns are left to whoever plays the line.
// The score plays no part in the win.
//
// Each pruning below keeps the answer exact: whenever a winning line exists
// from a state, one exists that the pruned search also tries.
//
// Transpositions: a state searched once, to the end, without a win has no
// winning line, whatever line led to it again.
//
// Canonical keys: two build piles holding swapped runs allow the same moves
// with the two piles' names swapped, so one is winnable exactly when the
// other is; likewise the two court cells, and the stacks that hold no card
// of their own deal any more (empty, or holding one card put there), which
// differ only in which of them holds which card.
//
// Useless moves: a whole build run to an empty build pile, a court run to
// the other, empty court cell, and the single card of a stack to an empty
// stack each give a state that equals the one they leave under the swaps
// above (a stack holding only its last card of the deal plays exactly like
// an emptied stack holding that card): nothing is gained by them.
//
// Safe joins: let a build pile hold the run b..c-1 of a suit, b a 10 or
// below. That run can leave its pile only by being completed (court cells
// and stacks take only Jacks, Queens and Kings at the bottom of a hand), and
// the win needs the pile empty, so in every winning line the hand that
// starts with c (the card c alone, or the run c..y that holds it) goes onto
// c-1 at some point. Doing it at once loses nothing: every later move of
// the run b..c-1 can be made with b..y instead (the targets look only at the
// hand's lowest card, and b..c-1 was never a single Jack or Queen, which
// alone could go to an empty stack), every later move of c..y itself is then
// not needed, every card that would have gone onto y still can, and the
// place c..y stood on is free sooner. So the join is made without trying
// the alternatives.
//
// The reserve waits: a reserve card can be picked up at any time and is
// never needed elsewhere to free anything, so putting it on an empty place
// (where nothing lies under it) helps only as a base for the next card of
// its suit. Postponing that put-down until the next card of its suit that
// is not itself in the reserve can be played onto it (any cards between
// wait in the reserve too) keeps every winning line: the place stays empty
// meanwhile, which only allows more. On an empty stack a card can never get
// another card onto it, so a reserve card never goes there.

constexpr int kStacks = 6;
constexpr int kBuilds = 6;
constexpr int kCourts = 2;
constexpr std::int8_t kJack = 11;
constexpr std::int8_t kKing = 13;

constexpr SolverPlace kStackPlace[kStacks] = {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}};
constexpr SolverPlace kBuildPlace[kBuilds] = {{1, 2}, {1, 3}, {1, 4}, {4, 2}, {4, 3}, {4, 4}};
constexpr SolverPlace kCourtPlace[kCourts] = {{1, 1}, {4, 1}};

// A run of one suit from base to top; suit 0 for an empty place.
struct Run {
  std::int8_t suit = 0;
  std::int8_t base = 0;
  std::int8_t top = 0;
  bool Empty() const { return suit == 0; }
  bool Single() const { return base == top; }
};

struct State {
  std::array<std::int8_t, kStacks> depth{};  // cards gone from each stack: 0 to 6
  std::array<TCard, kStacks> last{};         // what a stack at depth 5 holds
  std::array<bool, kStacks> placed{};        // ... when it was put there
  std::uint16_t reserve = 0;                 // the reserve cards still there
  std::array<Run, kBuilds> build{};
  std::array<Run, kCourts> court{};
};

enum class Kind : std::uint8_t { Reserve, Stack, Build, Court };

struct Move {
  Kind fromKind;
  std::uint8_t from;
  Kind toKind;
  std::uint8_t to;
};

struct Key {
  std::uint64_t a = 0, b = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// Packs fields of a few bits each into 128 bits.
class KeyWriter {
 public:
  void Put(std::uint64_t value, int bits) {
    if (at_ + bits <= 64) {
      key_.a |= value << at_;
    } else if (at_ >= 64) {
      key_.b |= value << (at_ - 64);
    } else {
      key_.a |= value << at_;
      key_.b |= value >> (64 - at_);
    }
    at_ += bits;
  }
  Key Done() const { return key_; }

 private:
  Key key_;
  int at_ = 0;
};

// A set of keys: open addressing, linear probing, grown at three quarters
// full (16 bytes a key and one for its slot's flag, so a million states
// take about 22 MB).
class KeySet {
 public:
  KeySet() { Resize(1u << 12); }

  // False when the key was there already.
  bool Insert(const Key& key) {
    if (4 * (count_ + 1) > 3 * slots_.size()) Resize(slots_.size() * 2);
    return Place(key);
  }
  // Removes a key (linear probing's backward shift: the keys after it in
  // its cluster move up where they may).
  void Erase(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(key) & mask;
    while (used_[i] && !(slots_[i] == key)) i = (i + 1) & mask;
    if (!used_[i]) return;
    used_[i] = 0;
    --count_;
    for (std::size_t j = (i + 1) & mask; used_[j]; j = (j + 1) & mask) {
      const std::size_t home = Hash(slots_[j]) & mask;
      // The key at j may move to i unless its home lies cyclically in (i, j].
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      used_[i] = 1;
      used_[j] = 0;
      i = j;
    }
  }
  std::size_t Bytes() const { return slots_.size() * (sizeof(Key) + 1); }

 private:
  static std::size_t Hash(const Key& k) {
    std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
  bool Place(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (!used_[i]) {
        used_[i] = 1;
        slots_[i] = key;
        ++count_;
        return true;
      }
      if (slots_[i] == key) return false;
    }
  }
  void Resize(std::size_t size) {
    std::vector<Key> oldSlots(size, Key{});
    std::vector<std::uint8_t> oldUsed(size, 0);
    oldSlots.swap(slots_);
    oldUsed.swap(used_);
    count_ = 0;
    for (std::size_t i = 0; i < oldSlots.size(); ++i)
      if (oldUsed[i]) Place(oldSlots[i]);
  }

  std::vector<Key> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t count_ = 0;
};

int CourtCode(const Run& r) {
  if (r.Empty()) return 0;
  // (J,J) (J,Q) (J,K) (Q,Q) (Q,K) (K,K): six runs a suit.
  static constexpr int kFirst[] = {0, 3, 5};
  const int index = kFirst[r.base - kJack] + (r.top - r.base);
  return 1 + (r.suit - 1) * 6 + index;
}

int BuildCode(const Run& r) { return r.Empty() ? 0 : ((r.suit - 1) << 8 | r.base << 4 | r.top); }

// 1 to 52 for a card; 0 for no card.
int CardIndex(TCard c) { return c.Suit < 1 || c.Suit > 4 || c.Rank < 1 || c.Rank > 13 ? 0 : (c.Suit - 1) * 13 + c.Rank; }

int JackOrHigherIndex(TCard c) { return (c.Suit - 1) * 3 + (c.Rank - kJack); }

class Solver {
 public:
  Solver(const TableState& table, const SolverOptions& options) : options_(options) {
    reserveCount_ = std::min<int>(table.ReserveCount, kFullReserve);
    reserveIndexOf_.fill(-1);
    for (int i = 0; i < reserveCount_; ++i) {
      reserveCards_[i] = table.Deck[i + 1];
      reserveIndexOf_[static_cast<std::size_t>(CardIndex(reserveCards_[i]))] = i;
      start_.reserve = static_cast<std::uint16_t>(start_.reserve | (1u << i));
    }
    for (int s = 0; s < kStacks; ++s) {
      const TPile& pile = table.At(kStackPlace[s].col, kStackPlace[s].row);
      for (int k = 0; k < 6; ++k) stackCards_[s][k] = pile.Cards[k + 1];
      if (pile.Empty || pile.TopIndex < 1 || pile.TopIndex > 6) {
        start_.depth[s] = 6;
      } else {
        start_.depth[s] = static_cast<std::int8_t>(pile.TopIndex - 1);
        start_.last[s] = pile.Cards[6];
      }
    }
    for (int j = 0; j < kBuilds; ++j) start_.build[j] = RunOf(table.At(kBuildPlace[j].col, kBuildPlace[j].row));
    for (int k = 0; k < kCourts; ++k) start_.court[k] = RunOf(table.At(kCourtPlace[k].col, kCourtPlace[k].row));
  }

  SolveResult Decide() {
    State s = start_;
    if (options_.safeMoves) JoinSafely(s);
    SolveResult result;
    result.winnable = Search(s);
    result.states = states_;
    if (result.winnable) result.line = std::move(line_);
    return result;
  }

 private:
  static Run RunOf(const TPile& pile) {
    if (pile.Empty) return {};
    return Run{pile.Base.Suit, pile.Base.Rank, pile.Top.Rank};
  }

  TCard StackTop(const State& s, int stack) const {
    const int d = s.depth[stack];
    if (d >= 6) return {};
    return d == 5 ? s.last[stack] : stackCards_[stack][d];
  }

  // The hand a source gives, as a run; empty when there is none.
  Run Hand(const State& s, Kind kind, int index) const {
    switch (kind) {
      case Kind::Reserve: {
        if (!(s.reserve >> index & 1u)) return {};
        const TCard c = reserveCards_[index];
        return Run{c.Suit, c.Rank, c.Rank};
      }
      case Kind::Stack: {
        const TCard c = StackTop(s, index);
        if (c.Suit == 0) return {};
        return Run{c.Suit, c.Rank, c.Rank};
      }
      case Kind::Build: return s.build[index];
      case Kind::Court: return s.court[index];
    }
    return {};
  }

  static bool Continues(const Run& pile, const Run& hand) {
    return pile.suit == hand.suit && hand.base == pile.top + 1;
  }

  bool Accepts(const State& s, Kind kind, int index, const Run& hand) const {
    switch (kind) {
      case Kind::Build: return s.build[index].Empty() || Continues(s.build[index], hand);
      case Kind::Court:
        return hand.base >= kJack && (s.court[index].Empty() || Continues(s.court[index], hand));
      case Kind::Stack: return s.depth[index] == 6 && hand.Single() && hand.base >= kJack;
      case Kind::Reserve: return false;
    }
    return false;
  }

  void Apply(State& s, const Move& m) const {
    const Run hand = Hand(s, m.fromKind, m.from);
    switch (m.fromKind) {
      case Kind::Reserve: s.reserve = static_cast<std::uint16_t>(s.reserve & ~(1u << m.from)); break;
      case Kind::Stack:
        if (++s.depth[m.from] == 6) s.placed[m.from] = false;
        break;
      case Kind::Build: s.build[m.from] = {}; break;
      case Kind::Court: s.court[m.from] = {}; break;
    }
    switch (m.toKind) {
      case Kind::Build: {
        Run& pile = s.build[m.to];
        if (pile.Empty()) {
          pile = hand;
        } else {
          pile.top = hand.top;
          if (pile.base == 1 && pile.top == kKing) pile = {};  // complete: it leaves the table
        }
        break;
      }
      case Kind::Court: {
        Run& cell = s.court[m.to];
        if (cell.Empty()) {
          cell = hand;
        } else {
          cell.top = hand.top;
        }
        break;
      }
      case Kind::Stack:
        s.depth[m.to] = 5;
        s.last[m.to] = TCard{hand.suit, hand.base};
        s.placed[m.to] = true;
        break;
      case Kind::Reserve: break;
    }
  }

  // The position a reserve card has now: 1 for the first still there.
  int ReservePosition(const State& s, int index) const {
    int position = 1;
    for (int i = 0; i < index; ++i) position += (s.reserve >> i) & 1u;
    return position;
  }

  SolverPlace PlaceOf(const State& s, Kind kind, int index) const {
    switch (kind) {
      case Kind::Reserve: return SolverPlace{kReserveColumn, static_cast<std::int16_t>(ReservePosition(s, index))};
      case Kind::Stack: return kStackPlace[index];
      case Kind::Build: return kBuildPlace[index];
      case Kind::Court: return kCourtPlace[index];
    }
    return {};
  }

  // Makes the move and writes it into the line.
  void Play(State& s, const Move& m) {
    line_.push_back(SolverMove{PlaceOf(s, m.fromKind, m.from), PlaceOf(s, m.toKind, m.to)});
    Apply(s, m);
  }

  // A Jack, Queen or King on a build pile goes to an empty court cell, a
  // King alone on a build pile or court cell to an empty stack: each is a
  // better place for it (see the top of the file).
  bool MoveToBetterPlace(State& s) {
    int emptyCourt = -1, emptyStack = -1;
    for (int k = 0; k < kCourts; ++k)
      if (s.court[k].Empty()) emptyCourt = k;
    for (int k = 0; k < kStacks; ++k)
      if (s.depth[k] == 6) emptyStack = k;
    for (int j = 0; j < kBuilds; ++j) {
      const Run r = s.build[j];
      if (r.Empty() || r.base < kJack) continue;
      if (r.Single() && r.base == kKing && emptyStack >= 0) {
        Play(s, Move{Kind::Build, static_cast<std::uint8_t>(j), Kind::Stack, static_cast<std::uint8_t>(emptyStack)});
        return true;
      }
      if (emptyCourt >= 0) {
        Play(s, Move{Kind::Build, static_cast<std::uint8_t>(j), Kind::Court, static_cast<std::uint8_t>(emptyCourt)});
        return true;
      }
    }
    for (int k = 0; k < kCourts && emptyStack >= 0; ++k) {
      const Run r = s.court[k];
      if (!r.Empty() && r.Single() && r.base == kKing) {
        Play(s, Move{Kind::Court, static_cast<std::uint8_t>(k), Kind::Stack, static_cast<std::uint8_t>(emptyStack)});
        return true;
      }
    }
    return false;
  }

  // Where the hand whose lowest card is c lies now, if it is one.
  bool FindHand(const State& s, TCard c, Kind& kind, int& index) const {
    const int r = reserveIndexOf_[static_cast<std::size_t>(CardIndex(c))];
    if (r >= 0 && (s.reserve >> r & 1u)) {
      kind = Kind::Reserve;
      index = r;
      return true;
    }
    for (int k = 0; k < kStacks; ++k) {
      if (StackTop(s, k) == c) {
        kind = Kind::Stack;
        index = k;
        return true;
      }
    }
    for (int j = 0; j < kBuilds; ++j) {
      if (s.build[j].suit == c.Suit && s.build[j].base == c.Rank) {
        kind = Kind::Build;
        index = j;
        return true;
      }
    }
    for (int k = 0; k < kCourts; ++k) {
      if (s.court[k].suit == c.Suit && s.court[k].base == c.Rank) {
        kind = Kind::Court;
        index = k;
        return true;
      }
    }
    return false;
  }

  // The safe moves, until none is left (see the top of the file).
  void JoinSafely(State& s) {
    for (bool moved = true; moved;) {
      moved = MoveToBetterPlace(s);
      for (int j = 0; j < kBuilds && !moved; ++j) {
        const Run pile = s.build[j];
        if (pile.Empty() || pile.base > 10 || pile.top == kKing) continue;
        Kind kind;
        int index;
        if (FindHand(s, TCard{pile.suit, static_cast<std::int8_t>(pile.top + 1)}, kind, index)) {
          Play(s, Move{kind, static_cast<std::uint8_t>(index), Kind::Build, static_cast<std::uint8_t>(j)});
          moved = true;
        }
      }
    }
  }

  bool InReserve(const State& s, TCard c) const {
    const int r = reserveIndexOf_[static_cast<std::size_t>(CardIndex(c))];
    return r >= 0 && (s.reserve >> r & 1u);
  }

  // A reserve card may go to an empty build pile or court cell once the
  // next card of its suit outside the reserve can be played onto it.
  bool ReserveCardMayLeave(const State& s, const Run& card) const {
    for (std::int8_t rank = static_cast<std::int8_t>(card.base + 1); rank <= kKing; ++rank) {
      const TCard next{card.suit, rank};
      if (InReserve(s, next)) continue;
      // Playable now: the lowest card of a hand outside the reserve.
      Kind kind;
      int index;
      return FindHand(s, next, kind, index);
    }
    return false;
  }

  bool Useless(const State& s, const Move& m) const {
    if (m.fromKind == Kind::Build && m.toKind == Kind::Build && s.build[m.to].Empty()) return true;
    if (m.fromKind == Kind::Court && m.toKind == Kind::Court && s.court[m.to].Empty()) return true;
    if (m.fromKind == Kind::Stack && m.toKind == Kind::Stack && s.depth[m.from] == 5) return true;
    return false;
  }

  // A move to an empty place whose result is worse than that of another
  // move to an empty place (see the top of the file).
  static bool Dominated(const Move& m, const Run& hand, bool emptyCourt, bool emptyStack) {
    if (hand.base < kJack) return false;
    // A run from a court cell to an empty build pile leaves a state worse
    // than the one it leaves.
    if (m.fromKind == Kind::Court && m.toKind == Kind::Build) return true;
    // A Jack, Queen or King (and a run from one) is better on a court cell
    // than on a build pile.
    if (m.toKind == Kind::Build && emptyCourt) return true;
    // A King alone is best on an empty stack, then on a court cell.
    if (hand.Single() && hand.base == kKing && m.toKind != Kind::Stack && emptyStack) return true;
    return false;
  }

  bool EmptyTarget(const State& s, Kind kind, int index) const {
    switch (kind) {
      case Kind::Build: return s.build[index].Empty();
      case Kind::Court: return s.court[index].Empty();
      case Kind::Stack: return s.depth[index] == 6;
      case Kind::Reserve: return false;
    }
    return false;
  }

  // Every move worth trying, those that extend a run first, then those that
  // take a card off a stack, then the rest.
  // Appends the moves to `out`.
  void Generate(const State& s, std::vector<Move>& out) {
    static constexpr Kind kSources[] = {Kind::Stack, Kind::Build, Kind::Court, Kind::Reserve};
    static constexpr Kind kTargets[] = {Kind::Build, Kind::Court, Kind::Stack};
    std::vector<Move>& later = later_;
    later.clear();
    const bool emptyCourt = s.court[0].Empty() || s.court[1].Empty();
    bool emptyStack = false;
    for (int k = 0; k < kStacks; ++k) emptyStack = emptyStack || s.depth[k] == 6;
    for (Kind from : kSources) {
      const int sources = from == Kind::Stack ? kStacks : from == Kind::Build ? kBuilds
                          : from == Kind::Court ? kCourts : reserveCount_;
      for (int i = 0; i < sources; ++i) {
        const Run hand = Hand(s, from, i);
        if (hand.Empty()) continue;
        const bool waits = options_.reserveWaits && from == Kind::Reserve;
        const bool mayLeave = waits && ReserveCardMayLeave(s, hand);
        // The joins it could still make were made already.
        if (waits && !mayLeave && options_.safeMoves) continue;
        for (Kind to : kTargets) {
          const int targets = to == Kind::Stack ? kStacks : to == Kind::Build ? kBuilds : kCourts;
          for (int t = 0; t < targets; ++t) {
            if (from == to && i == t) continue;
            if (!Accepts(s, to, t, hand)) continue;
            const Move m{from, static_cast<std::uint8_t>(i), to, static_cast<std::uint8_t>(t)};
            if (options_.skipUselessMoves && Useless(s, m)) continue;
            const bool empty = EmptyTarget(s, to, t);
            // A reserve card is taken only onto a run it continues whose
            // lowest card is a 10 or below, or where it is a base for the
            // next card of its suit.
            const bool join = to == Kind::Build && !empty && s.build[t].base <= 10;
            if (waits && !join && (to == Kind::Stack || !mayLeave)) continue;
            if (options_.skipUselessMoves && empty && Dominated(m, hand, emptyCourt, emptyStack)) continue;
            (empty ? later : out).push_back(m);
          }
        }
      }
    }
    out.insert(out.end(), later.begin(), later.end());
  }

  Key KeyOf(const State& s) const {
    KeyWriter w;
    if (options_.canonicalKeys) {
      std::uint64_t held = 0;
      for (int k = 0; k < kStacks; ++k) {
        // 0 to 5: cards of the deal gone; 6: no card of its own deal left.
        const bool own = s.depth[k] < 5 || (s.depth[k] == 5 && !s.placed[k]);
        w.Put(own ? static_cast<std::uint64_t>(s.depth[k]) : 6u, 3);
        if (!own && s.depth[k] == 5) held |= std::uint64_t{1} << JackOrHigherIndex(s.last[k]);
      }
      w.Put(held, 12);
      w.Put(s.reserve, 16);
      std::array<int, kBuilds> builds;
      for (int j = 0; j < kBuilds; ++j) builds[j] = BuildCode(s.build[j]);
      std::sort(builds.begin(), builds.end());
      for (int code : builds) w.Put(static_cast<std::uint64_t>(code), 10);
      std::array<int, kCourts> courts{CourtCode(s.court[0]), CourtCode(s.court[1])};
      std::sort(courts.begin(), courts.end());
      for (int code : courts) w.Put(static_cast<std::uint64_t>(code), 5);
    } else {
      for (int k = 0; k < kStacks; ++k) {
        const bool placed = s.depth[k] == 5 && s.placed[k];
        w.Put(placed ? 7u : static_cast<std::uint64_t>(s.depth[k]), 3);
        w.Put(placed ? static_cast<std::uint64_t>(1 + JackOrHigherIndex(s.last[k])) : 0u, 4);
      }
      w.Put(s.reserve, 16);
      for (const Run& r : s.build) w.Put(static_cast<std::uint64_t>(BuildCode(r)), 10);
      for (const Run& r : s.court) w.Put(static_cast<std::uint64_t>(CourtCode(r)), 5);
    }
    return w.Done();
  }

  static bool Won(const State& s) {
    for (int k = 0; k < kStacks; ++k)
      if (s.depth[k] != 6) return false;
    for (const Run& r : s.build)
      if (!r.Empty()) return false;
    return true;
  }

  // One state on the current line, and where its moves stand.
  struct Frame {
    State state;
    Key key;
    std::size_t lineEnd;  // the line that led here
    std::size_t movesBegin, movesEnd, next;
  };

  enum class Entered { Won, Seen, Pushed };

  Entered Enter(const State& s) {
    if (Won(s)) return Entered::Won;
    const Key key = KeyOf(s);
    if (!seen_.Insert(key)) return Entered::Seen;
    ++states_;
    const std::size_t begin = moves_.size();
    Generate(s, moves_);
    frames_.push_back(Frame{s, key, line_.size(), begin, moves_.size(), begin});
    return Entered::Pushed;
  }

  // Depth first, with its own stack: a line without transpositions can be
  // as long as the states it passes through.
  bool Search(const State& start) {
    Entered e = Enter(start);
    if (e != Entered::Pushed) return e == Entered::Won;
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (f.next == f.movesEnd) {
        // Every move from here was tried. Without transpositions only the
        // current line is remembered.
        if (!options_.transpositions) seen_.Erase(f.key);
        moves_.resize(f.movesBegin);
        frames_.pop_back();
        continue;
      }
      const Move m = moves_[f.next++];
      line_.resize(f.lineEnd);
      State next = f.state;
      Play(next, m);
      if (options_.safeMoves) JoinSafely(next);
      e = Enter(next);  // may move frames_: f is not used after this
      if (e == Entered::Won) return true;
    }
    return false;
  }

  SolverOptions options_;
  State start_;
  std::array<TCard, kFullReserve> reserveCards_{};
  std::array<int, 53> reserveIndexOf_;  // by CardIndex: the card's reserve index, or -1
  int reserveCount_ = 0;
  std::array<std::array<TCard, 6>, kStacks> stackCards_{};
  KeySet seen_;
  std::uint64_t states_ = 0;
  std::vector<SolverMove> line_;
  std::vector<Frame> frames_;
  std::vector<Move> moves_;
  std::vector<Move> later_;
};

}  // namespace

SolveResult Solve(const TableState& table, const SolverOptions& options) {
  return Solver(table, options).Decide();
}

bool PlayLine(TableState& table, const std::vector<SolverMove>& line, const std::function<void(SolverPlace)>& click) {
  struct Referee final : GameWindow {
    void UpdatePile(int, int) override {}
    void EndGame(bool won) override { wins += won; }
    int wins = 0;
  } referee;
  THand hand;
  const auto clickOn = [&](SolverPlace p) {
    Click(table, hand, p.col, p.row, referee);
    if (click) click(p);
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const SolverMove& m = line[i];
    if (m.from.col != kReserveColumn) {
      const TPile& source = table.At(m.from.col, m.from.row);
      if (source.IsStack && !source.FaceUp) clickOn(m.from);  // turned up first
    }
    clickOn(m.from);
    if (!hand.Dragging) return false;
    const TArena before = table.Arena;
    const std::int16_t reserve = table.ReserveCount;
    clickOn(m.to);
    if (referee.wins > 0) return i + 1 == line.size();
    if (table.Arena == before && table.ReserveCount == reserve) return false;  // refused
  }
  return line.empty() && IsWon(table);
}

}  // namespace corvale
