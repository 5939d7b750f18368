#include "scores/player_data.h"

#include <algorithm>

namespace corvale {

void PlayerData::EntryRecorded(int job, const PendingEntry& entry) {
  InsertHighScore(scores_, entry.name, entry.score, entry.identity);
  added_.push_back({job, entry});
}

void PlayerData::EndRecorded(const GameEnd& end) { MergeEnd(record_, end); }

PlayerData::Reaction PlayerData::Reported(const DataWriter::Report& report) {
  using Kind = DataWriter::Report::Kind;
  Reaction reaction;
  switch (report.kind) {
    case Kind::Saved: {
      // The merged table, with the entries the writer still has waiting,
      // and this copy's entries of jobs after the one it answers (a report
      // of an earlier job may come after a score entered the table).
      scores_ = report.table;
      for (const PendingEntry& p : report.pending) MergeEntry(scores_, p);
      std::erase_if(added_, [&](const auto& a) { return a.first <= report.job; });
      for (const auto& [job, p] : added_) MergeEntry(scores_, p);
      // What the writer had when it saved, and what this copy added since.
      std::vector<GameEnd> record = report.record;
      for (const GameEnd& end : record_) MergeEnd(record, end);
      record_ = std::move(record);
      reaction.saved = true;
      reaction.saveWaiting = false;
      shownErrors_.clear();  // the causes have ended
      break;
    }
    case Kind::Waiting: reaction.saveWaiting = true; break;
    case Kind::Failed:
      reaction.saveWaiting = false;
      if (reportsItself_.count(report.job)) break;
      if (shownErrors_.insert(report.message).second) reaction.error = report.message;
      break;
    case Kind::BackSaved: break;
  }
  return reaction;
}

}  // namespace corvale
