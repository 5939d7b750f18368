#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "scores/data_writer.h"
#include "scores/game_slots.h"
#include "scores/highscores.h"
#include "scores/statistics.h"

namespace corvale {

// What this copy knows of the player's data: the high scores, the
// statistics record and the kept game as the writer last reported them,
// and what this copy added since (entries and ends that no report has
// yet). The window shows these and hands the writer's reports here; what a
// report means for the window comes back as a value.
//
// The table and the record keep their addresses for the object's life
// (the dialogs that show them hold references).
class PlayerData {
 public:
  // The table as start-up read it.
  void SetScores(const TScores& table) { scores_ = table; }
  const TScores& Scores() const { return scores_; }
  // Every game end known: what the file holds, then this copy's ends that
  // wait to be saved.
  const std::vector<GameEnd>& Record() const { return record_; }

  // An entry entered the table (inserted now), given to the writer as job
  // `job`: it stays this copy's addition until a report of that job or a
  // later one has it.
  void EntryRecorded(int job, const PendingEntry& entry);
  // A game's end (or a reset) given to the writer.
  void EndRecorded(const GameEnd& end);
  // The job's failure is for its caller to report (the close's save).
  void ReportsItself(int job) { reportsItself_.insert(job); }

  // What a report of the writer means for the window.
  struct Reaction {
    bool saved = false;                // the table and the record are new: show them again
    // Something waits to be saved (for the cause), or no more (None).
    std::optional<DataWriter::Report::Cause> saveWaiting;
    std::optional<std::string> error;    // a failure to show: each cause once, until a save works
    std::optional<std::string> problem;  // a file that cannot be used, and the like: once in a run
  };
  Reaction Reported(const DataWriter::Report& report);
  // A problem of the start (a kept game that cannot be resumed, ...), to
  // be told once in a run: true the first time.
  bool FirstTimeOf(const std::string& problem) { return problemsTold_.insert(problem).second; }

  // The game in progress kept for the next start (in the game as started
  // from the desktop; not in tests and the headless driver, unless they
  // ask), in a slot this copy claims.
  void KeepGames();
  // The newest kept game that no other copy plays and that has not ended
  // (`ended`: the games whose end is recorded); its slot is this copy's
  // from now on. `problems` says what was wrong with kept files.
  std::optional<Game> TakeKeptGame(const std::vector<std::uint64_t>& ended, std::vector<std::string>& problems);
  // The game as it is to be kept now: its slot and its file's text (a held
  // hand is not kept). None while games are not kept, before a deal, once
  // the game has ended, or when no slot can be had.
  std::optional<DataWriter::KeptGame> GameToKeep(const Game& game);
  // The same, but only when the game changed since it was last kept (then
  // it counts as kept).
  std::optional<DataWriter::KeptGame> ChangedGame(const Game& game);
  // The game of this identity has ended: it is kept no more. The slot its
  // file was kept in (0: none).
  int GameEnded(std::uint64_t identity);
  // The claims of the kept games' slots cannot be made (the system has no
  // locks there): nothing keeps two copies from one slot.
  bool ClaimsFail() const { return claims_ && claims_->Unsupported(); }
  // Why a game to keep now could not be kept: every slot is held ("This
  // game cannot be kept: 16 other games are kept here."), or nothing.
  std::optional<std::string> WhyNotKept(const Game& game);

 private:
  TScores scores_;
  std::vector<GameEnd> record_;
  // Entries given to the writer, with their jobs, until a report of that
  // job or a later one has them.
  std::vector<std::pair<int, PendingEntry>> added_;
  std::set<int> reportsItself_;
  std::set<std::string> shownErrors_;
  std::set<std::string> problemsTold_;
  std::unique_ptr<SlotClaims> claims_;
  std::optional<GameSlots> slots_;
  std::string kept_;  // the game last kept, as its file holds it but for its order
  std::uint64_t ended_ = 0;  // the game that ended last
};

}  // namespace corvale
