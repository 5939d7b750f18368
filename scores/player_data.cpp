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
      reaction.saveWaiting = DataWriter::Report::Cause::None;
      shownErrors_.clear();  // the causes have ended
      break;
    }
    case Kind::Waiting: reaction.saveWaiting = report.cause; break;
    case Kind::Problem:
      if (problemsTold_.insert(report.message).second) reaction.problem = report.message;
      break;
    case Kind::Failed:
      reaction.saveWaiting = DataWriter::Report::Cause::None;
      // The close reports its own jobs' failures (a report answers a run of jobs).
      for (int job = report.firstJob; job <= report.job; ++job)
        if (reportsItself_.count(job)) return reaction;
      if (shownErrors_.insert(report.message).second) reaction.error = report.message;
      break;
    case Kind::BackSaved: break;
  }
  return reaction;
}

void PlayerData::KeepGames() {
  if (slots_) return;
  // The writer's start says what is wrong with the claims file.
  std::vector<std::string> told;
  claims_ = OpenClaims(told);
  slots_.emplace(*claims_);
}

std::optional<Game> PlayerData::TakeKeptGame(const std::vector<std::uint64_t>& ended, std::vector<std::string>& problems) {
  KeepGames();
  std::optional<GameSlots::Taken> taken = slots_->TakeNewest(ended, problems);
  if (!taken) return std::nullopt;
  kept_ = WriteGameFile(taken->game, 0);
  return std::move(taken->game);
}

std::optional<DataWriter::KeptGame> PlayerData::GameToKeep(const Game& game) {
  if (!slots_ || !game.Dealt() || (ended_ != 0 && game.Id() == ended_)) return std::nullopt;
  const int slot = slots_->SlotForKeeping();
  if (!slot) return std::nullopt;
  Game kept = game;
  kept.DropHand();
  // Its place after every game kept here: the newest is resumed first.
  return DataWriter::KeptGame{slot, WriteGameFile(kept, slots_->NextOrder())};
}

int PlayerData::GameEnded(std::uint64_t identity) {
  ended_ = identity;
  kept_.clear();
  return slots_ ? slots_->Held() : 0;
}

std::optional<std::string> PlayerData::WhyNotKept(const Game& game) {
  if (!slots_ || !game.Dealt() || (ended_ != 0 && game.Id() == ended_) || slots_->SlotForKeeping()) return std::nullopt;
  return "This game cannot be kept: " + std::to_string(slots_->OthersKept()) + " other games are kept here.";
}

std::optional<DataWriter::KeptGame> PlayerData::ChangedGame(const Game& game) {
  if (!slots_ || !game.Dealt() || (ended_ != 0 && game.Id() == ended_)) return std::nullopt;
  Game kept = game;
  kept.DropHand();
  std::string now = WriteGameFile(kept, 0);
  if (now == kept_) return std::nullopt;
  std::optional<DataWriter::KeptGame> changed = GameToKeep(game);
  if (changed) kept_ = std::move(now);
  return changed;
}

}  // namespace corvale
