#include "scores/datafiles.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/recordfile.h"

namespace corvale {
namespace {

// The bytes of an entry as it is held: a record read over it replaces
// exactly the bytes it gets.
ScoreRecord Raw(const THighScore& entry) {
  ScoreRecord record{};
  record[0] = entry.Name.Length;
  std::copy(entry.Name.Chars.begin(), entry.Name.Chars.end(), record.begin() + 1);
  const auto score = static_cast<std::uint16_t>(entry.Score);
  record[256] = static_cast<unsigned char>(score & 0xFF);
  record[257] = static_cast<unsigned char>(score >> 8);
  return record;
}

}  // namespace

ScoreRecord EncodeScore(const THighScore& entry) {
  ScoreRecord record = Raw(entry);
  std::fill(record.begin() + 1 + entry.Name.Length, record.begin() + 256, 0);
  return record;
}

THighScore DecodeScore(const ScoreRecord& record) {
  THighScore entry;
  entry.Name.Length = record[0];
  std::copy(record.begin() + 1, record.begin() + 256, entry.Name.Chars.begin());
  entry.Score = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[256] | (record[257] << 8)));
  return entry;
}

BackRecord EncodeBack(const ShortString& path) {
  BackRecord record{};
  record[0] = path.Length;
  std::copy_n(path.Chars.begin(), path.Length, record.begin() + 1);
  return record;
}

ShortString DecodeBack(const BackRecord& record) {
  ShortString path;
  path.Length = record[0];
  std::copy(record.begin() + 1, record.end(), path.Chars.begin());
  return path;
}

void LoadScores(TScores& scores) {
  if (!FileExists(kScoresFileName)) return;
  RecordReader file(kScoresFileName);
  for (int k = 1; k <= kScoreRecords; ++k) {
    ScoreRecord record = Raw(scores[k]);
    try {
      file.Read(record.data(), record.size());
    } catch (const IoError&) {
      scores[k] = DecodeScore(record);
      throw;
    }
    scores[k] = DecodeScore(record);
  }
  file.Close();
}

void SaveScores(const TScores& scores) {
  AtomicRecordWriter file(kScoresFileName);
  for (const THighScore& entry : scores) {
    const ScoreRecord record = EncodeScore(entry);
    file.Write(record.data(), record.size());
  }
  file.Commit();
}

void ScoreFile::Load(TScores& table) {
  try {
    LoadScores(table);
  } catch (const IoError& e) {
    // A short file was read as far as it goes; anything else means the
    // stored table is not known, and must not be replaced unasked.
    if (e.Code() != kReadBeyondEnd) unreadable_ = true;
    throw;
  }
}

void ScoreFile::Record(TScores& table, const ShortString& name, std::int32_t score) {
  InsertHighScore(table, name, score);
  pending_.push_back(Pending{name, score});
}

bool ScoreFile::SaveMerged(TScores& table) {
  // Two copies saving at once must not both read the old table.
  const FolderLock lock(FolderOf(kScoresFileName));
  TScores merged = table;
  if (FileExists(kScoresFileName)) {
    SetDefaults(merged);
    try {
      LoadScores(merged);
    } catch (const IoError& e) {
      if (e.Code() != kReadBeyondEnd) {
        const bool known = unreadable_;
        unreadable_ = true;
        if (known) return false;
        throw;
      }
    }
    // In the order they were recorded, as if each had come at the end of
    // the other copy's games: one that no longer qualifies is dropped.
    for (const Pending& p : pending_)
      if (Qualifies(merged, p.score)) InsertHighScore(merged, p.name, p.score);
  }
  unreadable_ = false;
  SaveScores(merged);
  table = merged;
  pending_.clear();
  return true;
}

void ScoreFile::Replace(const TScores& table) {
  SaveScores(table);
  pending_.clear();
  unreadable_ = false;
}

void RemoveStaleSaves() {
  constexpr std::chrono::minutes kAge{10};
  RemoveStaleTemporaries(kScoresFileName, kAge);
  RemoveStaleTemporaries(kBackFileName, kAge);
}

bool LoadBackFile(ShortString& path) {
  if (!FileExists(kBackFileName)) return false;
  RecordReader file(kBackFileName);
  BackRecord record = EncodeBack(path);
  file.Read(record.data(), record.size());
  file.Close();
  path = DecodeBack(record);
  return true;
}

void SaveBackFile(const ShortString& path) {
  AtomicRecordWriter file(kBackFileName);
  const BackRecord record = EncodeBack(path);
  file.Write(record.data(), record.size());
  file.Commit();
}

}  // namespace corvale
