#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/solver.h"

namespace corvale {

// What is known of which tables can be won, and what the verdict of the
// table in play, a waiting hint and Undo to Winnable want searched next.
// The window runs the searches it is asked for (off its event thread),
// hands each answer back with Remember, and shows what this says; nothing
// here waits, searches the game's tables itself (but a new deal's check,
// which has a budget) or knows of a window.
//
// Every answer is kept for good: a table's verdict never changes. A table
// reached by steps of the rules from a lost one is lost too, known without
// a search (FollowLostTables), so that the message stays and is not heard
// again at the next step.
class Verdicts {
 public:
  enum class Verdict { Unknown, Winnable, Lost };

  // The verdicts remembered (each a table and perhaps its line): enough for
  // a long game's Undo to Winnable, small beside the solver's own table.
  static constexpr std::size_t kKnownTables = 512;

  // What the status line says of a table that cannot be won any more: of
  // a game that could be won before, and of a deal that never could.
  static constexpr const char* kLostText = "This game can no longer be won";
  static constexpr const char* kWinnableAsItStands = "This game can still be won as it stands";
  static constexpr const char* kDealLostText = "This deal cannot be won";

  // What a search answered of `table` (undecided answers are not kept).
  void Remember(const TableState& table, const SolveResult& result);
  // The answer known of a table with the same cards, or none.
  const SolveResult* KnownOf(const TableState& table) const;
  std::size_t KnownCount() const { return known_.size(); }
  // The table in play: Unknown before the first deal and until searched.
  Verdict Of(const Game& game) const;

  // Back along the steps of `game` that led to its table, as far as they
  // are moves of the rules (a restart is none): a lost table on the way
  // makes this one lost. The table before is known but for a check
  // cancelled on the way, or a few such: a short look back is enough.
  void FollowLostTables(const Game& game);

  // The check of a new deal under Winnable Deals Only, on the caller's
  // thread: a winning line within kWinnableDealBudget states. Its answer is
  // kept, so the deal's verdict is known at once.
  bool WinnableWithinBudget(const TableState& dealt);

  // ---- what waits for an answer ----

  // A hint was asked for the table in play: the next step of the line the
  // last hint came from, once that step is made (or, for a card to turn
  // up, not yet), when the line still wins from the table as it stands
  // (following the hints then always comes nearer to the win; a fresh
  // search could lead back and forth between two tables). Otherwise the
  // hint waits for the table's verdict (nothing returned).
  std::optional<SolverMove> AskHint(const TableState& table);
  // The waiting hint's answer, once the table in play is known.
  struct HintAnswer {
    bool winnable = false;
    SolverMove first;  // the step to make, when winnable
  };
  std::optional<HintAnswer> TakeHintAnswer(const Game& game);
  // The line of the last hint is of no use any more (a deal, a game's end).
  void ForgetPlan() { plan_.clear(); }
  const std::vector<SolverMove>& Plan() const { return plan_; }

  // Undo to Winnable was asked: it looks for the fewest steps k back,
  // within the steps since the last restart (each restart begins again at
  // the table dealt), after which the game can be won.
  void AskUndoToWinnable(const Game& game);
  // What Undo to Winnable does next, from what is known: search an earlier
  // table, take `undo` steps back, or nothing more (a note about the table
  // as it stands, which Message gives while that table stands, or no
  // search under way at all).
  struct UndoProgress {
    std::optional<TableState> search;
    std::optional<std::size_t> undo;
    // Ended with nothing taken back: the answer the player asked for
    // (kWinnableAsItStands, or that no earlier table can be won).
    std::optional<std::string> answer;
  };
  UndoProgress StepUndoToWinnable(const Game& game);

  // Nothing waits any more: the hint and Undo to Winnable are given up.
  void GiveUpWaiting();
  bool HintWaiting() const { return hintWaiting_; }
  bool UndoToWinnableWaiting() const { return undo_.has_value(); }
  bool Waiting() const { return HintWaiting() || UndoToWinnableWaiting(); }

  // ---- what to show and search ----

  // The status line's verdict message for the table in play: Undo to
  // Winnable's note while its table stands ("Took back 3 steps.", or why
  // there was nothing to take back), else the lost words when the verdict
  // is shown and the table is lost, else nothing.
  std::string Message(const Game& game, bool showVerdict);
  // The words for a lost table in play: the deal's when the table it was
  // dealt is known lost, else the game's.
  std::string LostWords(const Game& game) const;
  // The table the verdict wants searched now: the table in play when its
  // verdict is wanted (shown, or a hint waits) and not known yet; once it
  // is known lost, the table dealt (so the words say whether the deal ever
  // could be won).
  std::optional<TableState> SearchOfPlay(const Game& game, bool showVerdict) const;
  // Whether a search of `searching` under way is still of use when an
  // event begins (only the check of the table in play is).
  bool KeepsSearch(const TableState& searching, const Game& game, bool showVerdict) const;

 private:
  struct Known {
    TableState table;
    std::uint64_t digest;
    SolveResult result;
  };
  const Known* Find(const TableState& table) const;
  // Undo to Winnable under way: the fewest steps back k to a winnable
  // table lies above `lost` (k known lost; -1 none yet) and at or below
  // `won` (known winnable; none yet); `limit` steps reach the table dealt
  // or the last restart; `probe` is the k asked of now.
  struct UndoSearch {
    long long lost = -1;
    std::optional<long long> won;
    long long limit = 0;
    long long probe = 0;
  };
  // Takes the answer for the probe: true when another table is to be asked.
  bool Probe(bool winnable);

  std::vector<Known> known_;
  Solver dealSolver_;
  bool hintWaiting_ = false;
  std::vector<SolverMove> plan_;  // the winning line the last hint came from
  std::optional<UndoSearch> undo_;
  // Undo to Winnable's answer about the table as it stands.
  struct Note {
    TableState table;
    std::string text;
  };
  std::optional<Note> note_;
};

// The table `stepsBack` steps before the one in play, by the undo history.
TableState EarlierTable(const Game& game, std::size_t stepsBack);

}  // namespace corvale
