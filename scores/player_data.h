#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scores/data_writer.h"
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
    std::optional<bool> saveWaiting;   // a save waits for the lock (true), or no more (false)
    std::optional<std::string> error;  // a failure to show: each cause once, until a save works
  };
  Reaction Reported(const DataWriter::Report& report);

  // The kept game: whether `text` (the game as its file would hold it) is
  // what was last kept, so that a game is written only when it changed;
  // and what was kept now (given to the writer, or a resumed game, which
  // stands on disk already).
  bool IsKept(const std::string& text) const { return text == kept_; }
  void Kept(const std::string& text) { kept_ = text; }

 private:
  TScores scores_;
  std::vector<GameEnd> record_;
  // Entries given to the writer, with their jobs, until a report of that
  // job or a later one has them.
  std::vector<std::pair<int, PendingEntry>> added_;
  std::set<int> reportsItself_;
  std::set<std::string> shownErrors_;
  std::string kept_;
};

}  // namespace corvale
