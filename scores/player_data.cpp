#include "scores/player_data.h"

#include <algorithm>
#include <chrono>

#include "game/game_file.h"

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

void PlayerData::KeepGames() {
  if (!slots_) slots_.emplace(kSlotsFileName);
}

std::optional<Game> PlayerData::TakeKeptGame(std::vector<std::string>& problems) {
  KeepGames();
  std::optional<GameSlots::Taken> taken = slots_->TakeNewest(problems);
  if (!taken) return std::nullopt;
  kept_ = WriteGameFile(taken->game, 0);
  return std::move(taken->game);
}

std::optional<DataWriter::KeptGame> PlayerData::GameToKeep(const Game& game) {
  if (!slots_ || !game.Dealt()) return std::nullopt;
  const int slot = slots_->SlotForKeeping();
  if (!slot) return std::nullopt;
  Game kept = game;
  kept.DropHand();
  // Written in milliseconds: of two games closed in one second, the later is resumed first.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return DataWriter::KeptGame{slot, WriteGameFile(kept, now.count())};
}

std::optional<DataWriter::KeptGame> PlayerData::ChangedGame(const Game& game) {
  if (!slots_ || !game.Dealt()) return std::nullopt;
  Game kept = game;
  kept.DropHand();
  std::string now = WriteGameFile(kept, 0);
  if (now == kept_) return std::nullopt;
  std::optional<DataWriter::KeptGame> changed = GameToKeep(game);
  if (changed) kept_ = std::move(now);
  return changed;
}

}  // namespace corvale
