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

// The file's bytes, or nothing without a file.
std::optional<std::string> ReadFile() {
  if (!FileExists(kStatisticsFileName)) return std::nullopt;
  std::string bytes, why;
  if (!ReadSmallFile(kStatisticsFileName, kLargestFile, bytes, why))
    throw SaveError("The statistics in " + std::string(kStatisticsFileName) + " could not be read: " + why);
  return bytes;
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
  auto from = record.begin();
  for (auto it = record.begin(); it != record.end(); ++it)
    if (it->kind == GameEnd::Kind::Reset) from = it + 1;
  for (auto it = from; it != record.end(); ++it) {
    if (it->kind == GameEnd::Kind::Reset) continue;
    const bool won = it->kind == GameEnd::Kind::Won;
    ++s.played;
    if (won) ++s.won;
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
    Put(bytes, static_cast<std::uint32_t>(end.score), 4);
    Put(bytes, end.identity, 8);
    Put(bytes, static_cast<std::uint64_t>(end.time), 8);
  }
  return bytes;
}

std::optional<std::vector<GameEnd>> DecodeStatistics(const std::string& bytes) {
  if (bytes.size() < kMagicSize || bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0) return std::nullopt;
  std::vector<GameEnd> record;
  for (std::size_t at = kMagicSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    const auto kind = static_cast<unsigned char>(bytes[at]);
    if (kind < 1 || kind > 3 || bytes[at + 1] || bytes[at + 2] || bytes[at + 3]) continue;
    GameEnd end;
    end.kind = static_cast<GameEnd::Kind>(kind);
    end.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(bytes, at + 4, 4)));
    end.identity = Get(bytes, at + 8, 8);
    end.time = static_cast<std::int64_t>(Get(bytes, at + 16, 8));
    if (end.identity != 0) record.push_back(end);
  }
  return record;
}

void StatisticsFile::Add(const GameEnd& end) { MergeEnd(pending_, end); }

std::vector<GameEnd> StatisticsFile::Read() {
  try {
    const std::optional<std::string> bytes = ReadFile();
    if (!bytes) return {};
    return DecodeStatistics(*bytes).value_or(std::vector<GameEnd>{});
  } catch (const std::exception&) {
    return {};
  }
}

bool StatisticsFile::SaveMerged(std::vector<GameEnd>& record, const SaveControl& control) {
  const SaveLock lock(kLockFileName, control.wait);
  if (!MaySave(lock, "The statistics")) return false;
  std::vector<GameEnd> stored;
  std::optional<std::string> aside;
  if (const std::optional<std::string> bytes = ReadFile()) {
    if (const auto decoded = DecodeStatistics(*bytes)) {
      stored = *decoded;
    } else {
      // Not this game's record: kept, out of the way, and a new one begun.
      const std::string bad = std::string(kStatisticsFileName) + ".bad";
      if (::rename(kStatisticsFileName, bad.c_str()) != 0) throw IoError::FromErrno(errno);
      aside = bad;
    }
  }
  std::vector<GameEnd> merged = stored;
  for (const GameEnd& end : pending_) MergeEnd(merged, end);
  if (merged.size() != stored.size() || aside) {
    const std::string bytes = EncodeStatistics(merged);
    AtomicRecordWriter file(kStatisticsFileName);
    file.Write(bytes.data(), bytes.size());
    try {
      file.Commit();
    } catch (const IoError&) {
      if (!file.Renamed()) throw;  // in place: the ends stay pending, known by identity
      record = merged;
      return true;
    }
  }
  record = merged;
  pending_.clear();
  if (aside)
    throw SaveError("The statistics in corvale.stats were not this game's: they were put aside as " + *aside +
                    ", and a new record begun");
  return true;
}

}  // namespace corvale
