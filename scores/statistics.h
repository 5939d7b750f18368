#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scores/datafiles.h"
#include "scores/waiting.h"

namespace corvale {

// The player's record: every game's end, in the order the ends reached the
// file "corvale.stats" beside the scores (a game counts when it ends: won,
// or ended by a deal after a step was made in it). Each end carries the
// game's identity, so two copies that add theirs at once lose none and
// count none twice; a reset is an end of its own kind, and what counts is
// what came after the last one. Kept whole: a copy whose end is merged
// again (its save's end not seen) finds it there, before a reset too.
//
// The file: 8 bytes "CRVSTAT1", then a record of 24 bytes for each end:
// its kind (1 won, 2 lost, 3 a reset), three zero bytes, the score (4
// bytes), the identity (8) and the time (8), little-endian.
inline constexpr const char* kStatisticsFileName = "corvale.stats";

// The figures of a record.
struct Statistics {
  int played = 0;
  int won = 0;
  int current = 0;  // +N after N wins in a row, -N after N games lost in a row, 0 before any
  int longestWon = 0;
  int longestLost = 0;
  std::optional<std::int32_t> best;  // the best score of a game that counted
  friend bool operator==(const Statistics&, const Statistics&) = default;
};

// The one rule by which an end joins a record (a save's merge into the
// file, a copy's own record after a save's report): after what the record
// holds, unless it holds that end already by its identity. True when added.
bool MergeEnd(std::vector<GameEnd>& record, const GameEnd& end);

// The figures of the ends after the last reset.
Statistics Summarize(const std::vector<GameEnd>& record);

std::string EncodeStatistics(const std::vector<GameEnd>& record);
// The record in a file's bytes; nothing for bytes that are not a
// statistics file (a record cut short at the end is passed over).
std::optional<std::vector<GameEnd>> DecodeStatistics(const std::string& bytes);

// This copy's ends that no save wrote yet, and the merge of them into the
// file, as ScoreFile does for the scores: under the save lock, each end
// the file lacks (by identity) goes after what it holds.
class StatisticsFile {
 public:
  void Add(const GameEnd& end);
  const std::vector<GameEnd>& Pending() const { return pending_; }

  // `record` becomes the file's record with the pending ends in it. False
  // when the wait for the lock was cancelled. A file of the player's that
  // is no statistics file (damaged, too large, unreadable) is put aside
  // (corvale.stats.bad, .bad.2, ...: said by the error raised) and a new one
  // begun; one that is not the game's to move (no plain file, another
  // user's link) is left as it is, and the save fails with the error that
  // says so: the ends stay pending. Without a working lock, a record that
  // another copy changed meanwhile is read and merged again before the
  // rename.
  bool SaveMerged(std::vector<GameEnd>& record, const SaveControl& control = {});
  // The same, for a caller that holds the save lock already.
  bool SaveMergedHeld(std::vector<GameEnd>& record, const std::atomic<bool>* cancel = nullptr);
  bool IsPending(std::uint64_t identity) const;

  // The record as the file holds it now (nothing when there is none).
  static std::vector<GameEnd> Read();

 private:
  std::vector<GameEnd> pending_;
};

}  // namespace corvale
