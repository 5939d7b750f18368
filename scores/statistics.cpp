#include "scores/statistics.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/recordfile.h"

namespace corvale {
namespace {

constexpr char kMagic[] = "CRVSTAT1";
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kRecordSize = 24;

// Appends the low `size` bytes, lowest first: 0x0102 in 4 bytes becomes 02 01 00 00. Get reverses
// it.
void Put(std::string& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t Get(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The largest record read: some four million games.
constexpr std::size_t kLargestFile = 96u * 1024 * 1024;

// The file as a save finds it: its record (none without a file), or why it
// cannot be used.
struct StoredRecord {
  std::vector<GameEnd> record;
  std::string bytes;                 // as read, to tell a change before the rename
  bool exists = false;
  std::optional<FileVerdict> bad;    // a file that is no record of this game's
  bool damaged = false;              // a plain file whose bytes are no record
};

StoredRecord ReadStored() {
  StoredRecord stored;
  const FileRead read = ReadDataFile(kStatisticsFileName, kLargestFile);
  if (read.verdict.kind == FileVerdict::Kind::None) return stored;
  stored.exists = true;
  if (!read.ok) {
    stored.bad = read.verdict;
    return stored;
  }
  stored.bytes = read.bytes;
  if (const auto decoded = DecodeStatistics(read.bytes)) {
    stored.record = *decoded;
  } else {
    stored.bad = read.verdict;
    stored.damaged = true;
  }
  return stored;
}

}  // namespace

bool MergeEnd(std::vector<GameEnd>& record, const GameEnd& end) {
  if (std::any_of(record.begin(), record.end(), [&](const GameEnd& e) { return e.identity == end.identity; }))
    return false;
  record.push_back(end);
  return true;
}

Statistics Summarize(const std::vector<GameEnd>& record) {
  Statistics s;
  // Ends up just past the last reset, or at the start when there is none.
  auto from = record.begin();
  for (auto it = record.begin(); it != record.end(); ++it)
    if (it->kind == GameEnd::Kind::Reset) from = it + 1;
  for (auto it = from; it != record.end(); ++it) {
    if (it->kind == GameEnd::Kind::Reset) continue;
    const bool won = it->kind == GameEnd::Kind::Won;
    ++s.played;
    if (won) ++s.won;
    // A streak of the other sign is first brought to 0: a win after -3 gives 1, a loss after +2
    // gives -1.
    s.current = won ? std::max(s.current, 0) + 1 : std::min(s.current, 0) - 1;
    s.longestWon = std::max(s.longestWon, s.current);
    s.longestLost = std::max(s.longestLost, -s.current);
    if (!s.best || it->score > *s.best) s.best = it->score;
  }
  return s;
}

std::string EncodeStatistics(const std::vector<GameEnd>& record) {
  std::string bytes(kMagic, kMagicSize);
  for (const GameEnd& end : record) {
    bytes += static_cast<char>(end.kind);
    bytes.append(3, '\0');
    // Cast through 32 unsigned bits so that a negative score keeps its pattern: -1 is written as
    // four FF bytes, and decoding casts back the same way.
    Put(bytes, static_cast<std::uint32_t>(end.score), 4);
    Put(bytes, end.identity, 8);
    Put(bytes, static_cast<std::uint64_t>(end.time), 8);
  }
  return bytes;
}

std::optional<std::vector<GameEnd>> DecodeStatistics(const std::string& bytes) {
  if (bytes.size() < kMagicSize || bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0) return std::nullopt;
  std::vector<GameEnd> record;
  // Stops when fewer than 24 bytes are left; a file of 40 bytes yields one record, and its last 8
  // bytes are ignored.
  for (std::size_t at = kMagicSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    const auto kind = static_cast<unsigned char>(bytes[at]);
    // The kind is checked before it becomes an enum value. A bad record is skipped alone, since
    // the fixed size keeps the next one in step.
    if (kind < 1 || kind > 3 || bytes[at + 1] || bytes[at + 2] || bytes[at + 3]) continue;
    GameEnd end;
    end.kind = static_cast<GameEnd::Kind>(kind);
    end.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(bytes, at + 4, 4)));
    end.identity = Get(bytes, at + 8, 8);
    end.time = static_cast<std::int64_t>(Get(bytes, at + 16, 8));
    // Merging tells ends apart by identity, so an end with 0 could not be told from another with
    // 0.
    if (end.identity != 0) record.push_back(end);
  }
  return record;
}

void StatisticsFile::Add(const GameEnd& end) { MergeEnd(pending_, end); }

std::vector<GameEnd> StatisticsFile::Read() { return ReadStored().record; }

bool StatisticsFile::SaveMerged(std::vector<GameEnd>& record, const SaveControl& control) {
  const SaveLock lock(kLockFileName, control.wait);
  if (!MaySave(lock, "The statistics")) return false;
  return SaveMergedHeld(record, control.wait.cancel);
}

bool StatisticsFile::IsPending(std::uint64_t identity) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const GameEnd& p) { return p.identity == identity; });
}

bool StatisticsFile::SaveMergedHeld(std::vector<GameEnd>& record, const std::atomic<bool>* cancel) {
  for (int round = 0; round < ScoreFile::kSaveRounds; ++round) {
    StoredRecord stored = ReadStored();
    std::optional<std::string> aside;
    if (stored.bad) {
      // A file of the player's that is no record (damaged, too large, one
      // that cannot be read) is kept, out of the way, and a new one begun;
      // anything else is not the game's to move, and the ends wait.
      const bool ours = stored.bad->own && (stored.damaged || stored.bad->kind == FileVerdict::Kind::TooLarge ||
                                            stored.bad->kind == FileVerdict::Kind::Unreadable);
      if (!ours)
        throw SaveError(std::string(kStatisticsFileName) + " " + stored.bad->Why() +
                        ": it is left as it is, and the statistics wait in this copy's own file");
      aside = SetAside(kStatisticsFileName);
      if (!aside) throw SaveError(std::string("The statistics in ") + kStatisticsFileName + " are damaged and could not be set aside");
      stored = StoredRecord{};
    }
    std::vector<GameEnd> merged = stored.record;
    for (const GameEnd& end : pending_) MergeEnd(merged, end);
    bool kept = true;
    if (merged.size() != stored.record.size() || aside) {
      const std::string bytes = EncodeStatistics(merged);
      AtomicRecordWriter file(kStatisticsFileName);
      file.Write(bytes.data(), bytes.size());
      // Without a working lock another copy may have saved meanwhile: then
      // its record is read again and merged with, never written over.
      const auto unchanged = [&] {
        const StoredRecord now = ReadStored();
        return now.exists == stored.exists && now.bytes == stored.bytes && !now.bad;
      };
      try {
        if (!file.Commit(unchanged, cancel)) continue;
      } catch (const IoError&) {
        if (!file.Renamed()) throw;
        kept = false;  // in place, but not known to outlive a power cut: the ends stay pending, known by identity
      }
    }
    record = merged;
    if (kept) pending_.clear();
    if (aside)
      throw SaveError(std::string("The statistics in ") + kStatisticsFileName + " were not this game's: they were put aside as " +
                      *aside + ", and a new record begun");
    return true;
  }
  throw SaveError(std::string("The statistics could not be saved: another program kept changing ") + kStatisticsFileName);
}

}  // namespace corvale
