/*
 * Keeps a list of solved tables and answers from it whether the game can still be won, which hint
 * to give and how far to undo. Apart from the check of a new deal it runs no search: the caller
 * takes the table wanted from SearchOfPlay or StepUndoToWinnable, hands the result to Remember and
 * asks again. AskHint and AskUndoToWinnable leave their state in hintWaiting_ and undo_, which
 * later calls pick up.
 */
#include "game/verdicts.h"

#include <algorithm>

namespace corvale {
namespace {

// A digest of the cards in their places, so that a table is looked up among
// the verdicts known without comparing it with each.
std::uint64_t CardsDigest(const TableState& t) {
  // FNV-1a over the low byte of each value. Equal digests are only a first sieve: Find still
  // compares the cards.
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](int v) { h = (h ^ static_cast<std::uint8_t>(v)) * 1099511628211ull; };
  const auto card = [&mix](TCard c) { mix(c.Suit), mix(c.Rank); };
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      card(p.Top), card(p.Base);
      // Shifts bind tighter than the bars, so each flag gets its own bit: FaceUp and Outline alone
      // give 2 + 8 = 10.
      mix(p.IsStack | p.FaceUp << 1 | p.Empty << 2 | p.Outline << 3);
      mix(p.TopIndex);
      for (int i = 1; i <= 6; ++i) card(p.Cards[i]);
    }
  mix(t.ReserveCount);
  // Stops at ReserveCount as SameReserve does; stale cells mixed in would give equal tables
  // different digests, and Find would miss them.
  for (int i = 1; i <= t.ReserveCount; ++i) card(t.Deck[i]);
  return h;
}

constexpr const char* kNoEarlierWinnable = "No earlier table of this game can be won";

}  // namespace

TableState EarlierTable(const Game& game, std::size_t stepsBack) {
  const std::vector<Step>& steps = game.UndoHistory();
  // With five steps made, two steps back reads steps[3].before. More steps than the history holds
  // would wrap the index.
  return stepsBack == 0 ? game.Table() : steps[steps.size() - stepsBack].before;
}

// The pointer returned leads into known_, so it holds only until the next Remember, which may move
// or erase entries.
const Verdicts::Known* Verdicts::Find(const TableState& table) const {
  const std::uint64_t digest = CardsDigest(table);
  for (auto it = known_.rbegin(); it != known_.rend(); ++it)
    if (it->digest == digest && SameCards(it->table, table)) return &*it;
  return nullptr;
}

const SolveResult* Verdicts::KnownOf(const TableState& table) const {
  const Known* known = Find(table);
  return known ? &known->result : nullptr;
}

void Verdicts::Remember(const TableState& table, const SolveResult& result) {
  if (!result.decided || Find(table)) return;
  // When full, the oldest answer makes room, and a table forgotten this way counts as unknown
  // again.
  if (known_.size() >= kKnownTables) known_.erase(known_.begin());
  known_.push_back(Known{table, CardsDigest(table), result});
}

Verdicts::Verdict Verdicts::Of(const Game& game) const {
  if (!game.Dealt()) return Verdict::Unknown;
  const SolveResult* known = KnownOf(game.Table());
  if (!known) return Verdict::Unknown;
  return known->winnable ? Verdict::Winnable : Verdict::Lost;
}

void Verdicts::FollowLostTables(const Game& game) {
  if (!game.Dealt() || Find(game.Table())) return;
  constexpr int kLookBack = 8;
  const std::vector<Step>& steps = game.UndoHistory();
  const TableState* at = &game.Table();
  int looked = 0;
  for (auto it = steps.rbegin(); it != steps.rend() && looked++ < kLookBack; ++it) {
    // The chain must join up: a step whose result is not the table reached so far proves nothing
    // about it.
    if (it->what.kind == Outcome::Kind::Restarted || !SameCards(it->after, *at)) break;
    at = &it->before;
    if (const Known* known = Find(*at)) {
      // The nearest known table ends the look either way. A winnable one says nothing of the table
      // in play, since a single move can lose the game.
      if (!known->result.winnable) {
        SolveResult lost;
        lost.winnable = false;
        Remember(game.Table(), lost);
      }
      return;
    }
  }
}

bool Verdicts::WinnableWithinBudget(const TableState& dealt) {
  const SolveResult r = dealSolver_.Solve(dealt, {}, SolveLimits{kWinnableDealBudget, nullptr});
  Remember(dealt, r);
  // An undecided deal is refused like a lost one, but Remember drops it, so its verdict stays
  // Unknown.
  return r.decided && r.winnable;
}

std::optional<SolverMove> Verdicts::AskHint(const TableState& table) {
  if (!plan_.empty()) {
    // After a hint from the line A, B, C this tries B, C first (the hint was followed), then A, B,
    // C (not yet). Both are copies, so plan_ can be assigned inside the loop.
    for (const std::vector<SolverMove>& line : {std::vector<SolverMove>(plan_.begin() + 1, plan_.end()), plan_}) {
      TableState played = table;
      if (line.empty() || !PlayLine(played, line)) continue;
      plan_ = line;
      return plan_.front();
    }
  }
  hintWaiting_ = true;
  return std::nullopt;
}

std::optional<Verdicts::HintAnswer> Verdicts::TakeHintAnswer(const Game& game) {
  if (!hintWaiting_ || !game.Dealt()) return std::nullopt;
  const SolveResult* known = KnownOf(game.Table());
  if (!known) return std::nullopt;
  hintWaiting_ = false;
  if (!known->winnable || known->line.empty()) {
    plan_.clear();
    return HintAnswer{};
  }
  plan_ = known->line;
  return HintAnswer{true, plan_.front()};
}

void Verdicts::AskUndoToWinnable(const Game& game) {
  const std::vector<Step>& steps = game.UndoHistory();
  long long limit = 0;
  // If the third of ten steps was a restart, the limit is 7, which leads back to the table just
  // after it.
  for (auto it = steps.rbegin(); it != steps.rend() && it->what.kind != Outcome::Kind::Restarted; ++it) ++limit;
  undo_ = UndoSearch{-1, std::nullopt, limit, 0};
}

bool Verdicts::Probe(bool winnable) {
  UndoSearch& u = *undo_;
  if (winnable) {
    u.won = u.probe;
  } else {
    u.lost = u.probe;
  }
  // Tables only get lost along moves of the rules: so the first winnable
  // table going back is found by doubling the steps, then halving between.
  long long next;
  // If five steps back is the nearest winnable table and the limit is 20, the probes run 0, 1, 2,
  // 4, 8, then 6 and 5, ending with lost 4 and won 5.
  if (u.won) {
    next = *u.won - u.lost <= 1 ? -1 : (u.lost + *u.won) / 2;
  } else if (u.lost >= u.limit) {
    next = -1;
  } else {
    next = std::min(u.limit, std::max(1LL, u.lost * 2));
  }
  if (next < 0) return false;
  u.probe = next;
  return true;
}

Verdicts::UndoProgress Verdicts::StepUndoToWinnable(const Game& game) {
  UndoProgress progress;
  while (undo_) {
    const TableState probe = EarlierTable(game, static_cast<std::size_t>(undo_->probe));
    const SolveResult* known = KnownOf(probe);
    if (!known) {
      // undo_ stays set, so the next call asks for the same probe again and goes on once its
      // answer is remembered.
      progress.search = probe;
      return progress;
    }
    if (Probe(known->winnable)) continue;
    const std::optional<long long> won = undo_->won;
    undo_.reset();
    if (won && *won > 0) {
      progress.undo = static_cast<std::size_t>(*won);
      // The steps are taken back by the caller, so the note is tied to the table that will then be
      // in play.
      note_ = Note{EarlierTable(game, progress.undo.value()),
                   "Took back " + std::to_string(*won) + (*won == 1 ? " step." : " steps.")};
    } else {
      note_ = Note{game.Table(), won ? kWinnableAsItStands : kNoEarlierWinnable};
      progress.answer = note_->text;
    }
  }
  return progress;
}

void Verdicts::GiveUpWaiting() {
  hintWaiting_ = false;
  undo_.reset();
}

std::string Verdicts::Message(const Game& game, bool showVerdict) {
  if (note_ && game.Dealt() && SameCards(note_->table, game.Table())) return note_->text;
  // Once another table is in play the note is gone for good, even if its table comes back.
  note_.reset();
  return showVerdict && Of(game) == Verdict::Lost ? LostWords(game) : std::string();
}

std::string Verdicts::LostWords(const Game& game) const {
  const SolveResult* dealt = KnownOf(game.DealtTable());
  return dealt && !dealt->winnable ? kDealLostText : kLostText;
}

std::optional<TableState> Verdicts::SearchOfPlay(const Game& game, bool showVerdict) const {
  if (!game.Dealt()) return std::nullopt;
  const Known* play = Find(game.Table());
  if (!play) {
    if (showVerdict || hintWaiting_) return game.Table();
    return std::nullopt;
  }
  if (showVerdict && !play->result.winnable && !Find(game.DealtTable())) return game.DealtTable();
  return std::nullopt;
}

bool Verdicts::KeepsSearch(const TableState& searching, const Game& game, bool showVerdict) const {
  return showVerdict && SameCards(searching, game.Table());
}

}  // namespace corvale
